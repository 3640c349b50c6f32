/*
 * Runs the pallomir-send tool against a socket stream that stands in for the player, then checks
 * its exit code and printed text. A task answers the requests on the test's own port while the
 * tool runs.
 */
#include "Net/CTQIOServerSocketStream.h"
#include "protocol/CTQMessage.h"
#include "shell/PlayerProcess.h"

#include <gtest/gtest.h>

#include <future>

using Tolvark::Data::CTQMessage;

namespace {

std::string SendTool()
{
    return std::string(PALLOMIR_BINARY_DIR) + "/tools/pallomir-send/pallomir-send";
}

} // namespace

// The first word after "--" is the command, yet it is sent last, as type 1, after its arguments as
// type 3. The answer "OK;Complex 1" holds a semicolon itself, so it can only be read whole by its
// size field, 14, and not by looking for the next separator.
TEST(PallomirSend, SendsArgumentsThenTheCommandAndDecodesAnswersBySize)
{
    Tolvark::Net::CTQIOServerSocketStream player(0);
    auto served = std::async(std::launch::async, [&player] {
        std::vector<std::string> received;
        CTQMessage msg;
        for (int i = 0; i < 3; ++i) {
            msg.ReadFrom(&player);
            received.push_back(std::to_string(msg.GetType()) + ":" + msg.GetText().Str());
            // SetText leaves the type alone, so each answer carries the type of its request.
            msg.SetText(msg.GetType() == 1 ? "OK;Complex 1" : "OK");
            msg.WriteTo(&player);
        }
        // This fourth message answers no request, so the tool has to go on reading after its third
        // reply.
        CTQMessage(Tolvark::Data::CTQString("(EnumEnd)"), 5).WriteTo(&player);
        player.Close();
        return received;
    });
    const auto r =
        pallomir::test::RunPlayer({"--host", "127.0.0.1", "--port", std::to_string(player.GetPort()), "--",
                                   "setparam", "100", "Frequency"},
                                  SendTool());
    EXPECT_EQ(served.get(), (std::vector<std::string>{"3:100", "3:Frequency", "1:setparam"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "type 3: OK\ntype 3: OK\ntype 1: OK;Complex 1\ntype 5: (EnumEnd)\n");
}

TEST(PallomirSend, RefusesIncompleteCommandLines)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"script.txt"},
                                                 {"--port", "1"},
                                                 {"--port", "1", "--"},
                                                 {"--port", "1", "a", "--", "b"}}) {
        const auto r = pallomir::test::RunPlayer(args, SendTool());
        EXPECT_EQ(r.exitCode, 2);
        // Searching backwards from position 0 makes rfind a test for a prefix.
        EXPECT_EQ(r.err.rfind("usage: pallomir-send", 0), 0u);
    }
}
