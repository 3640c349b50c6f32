// The player serving an editor over TCP, driven by pallomir-send: one connection per
// send, so every step is also a disconnect and a reconnect.
#include "ChildProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using pallomir::test::BackgroundChild;
using pallomir::test::ChildResult;
using pallomir::test::PlayerBinary;
using pallomir::test::ReadFile;
using pallomir::test::RunChild;
using pallomir::test::SendTool;
using pallomir::test::WriteFile;

namespace {

class EditorLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = std::to_string(pallomir::test::FreeLoopbackPort());
        m_player = std::make_unique<BackgroundChild>(
            PlayerBinary(), std::vector<std::string>{"-s", "-w", "-i", "NET", m_port, "--seconds", "4"}, "player");
        ASSERT_TRUE(pallomir::test::WaitUntilListening(std::stoi(m_port), *m_player))
            << ReadFile("player.err");
    }

    // Sends NAME after ARGS as one editor session and returns what it printed.
    std::string Command(const std::vector<std::string>& nameAndArgs)
    {
        std::vector<std::string> args = {"--port", m_port, "--"};
        args.insert(args.end(), nameAndArgs.begin(), nameAndArgs.end());
        const ChildResult r = RunChild(SendTool(), args, "send");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // Sends raw bytes as one editor session.
    std::string Raw(const std::string& bytes)
    {
        WriteFile("session.txt", bytes);
        const ChildResult r = RunChild(SendTool(), {"--port", m_port, "session.txt"}, "send");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    std::string m_port;
    std::unique_ptr<BackgroundChild> m_player;
};

} // namespace

TEST_F(EditorLink, CommandsAcrossReconnectsShareTheArgumentStackUntilQuit)
{
    EXPECT_EQ(Command({"nothing", "first", "second"}),
              "type 3: OK\ntype 3: OK\ntype 1: Unrecognized command 'nothing'\n");
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Raw("24;2;A note from the editor;6;1;push;10;1;setparam;"),
              "type 2: OK\ntype 1: OK\ntype 1: FAILED. Cannot set parameter\n");
    // A token cut in two by a reconnect reads as one.
    EXPECT_EQ(Raw("7;3;th"), "");
    EXPECT_EQ(Raw("ird;"), "type 3: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: OK\n");
    EXPECT_EQ(Command({"msg"}), "type 1: FAILED: FATAL: A stack underflow occurred!\n");
    EXPECT_EQ(Command({"quit", "left over"}), "type 3: OK\ntype 1: OK\n");

    const ChildResult player = m_player->Wait();
    EXPECT_EQ(player.exitCode, 0);
    // The texts shown, in the order the stack gave them back.
    std::size_t at = 0;
    for (const char* shown : {"The message just sent was: 'second'", "A note from the editor",
                              "The message just sent was: 'third'", "The message just sent was: 'push'",
                              "The message just sent was: 'first'", "FATAL: A stack underflow occurred!"}) {
        const std::size_t found = player.err.find(shown, at);
        ASSERT_NE(found, std::string::npos) << shown << "\n" << player.err;
        at = found;
    }
    const std::string errors = ReadFile("Error.log");
    EXPECT_NE(errors.find("FAILED. Cannot set parameter\r\n"), std::string::npos);
    EXPECT_NE(errors.find("Warning: Argument stack is not empty: Popping element 'left over'"),
              std::string::npos);
}

TEST_F(EditorLink, AnswersCarryTheTokenTypeAndUnknownTypesComeBackUnchanged)
{
    EXPECT_EQ(Raw(std::string("3;3;;") + "6;7;abcd;" + "4;0;ab;"), "type 3: OK\ntype 7: abcd\ntype 0: ab\n");
    EXPECT_EQ(Command({"quit"}), "type 1: OK\n");
    EXPECT_EQ(m_player->Wait().exitCode, 0);
    EXPECT_NE(ReadFile("Error.log").find("Unknown message type '7' msg: abcd"), std::string::npos);
}

TEST_F(EditorLink, EditorThatResetsTheConnectionEndsTheListenerWithItsBox)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(m_port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string token = "4;3;ab;";
    ASSERT_EQ(::send(fd, token.data(), token.size(), 0), static_cast<ssize_t>(token.size()));
    char answer[8] = {};
    std::size_t got = 0;
    while (got < 7) {
        const ssize_t n = ::recv(fd, answer + got, 7 - got, 0);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::string(answer), "4;3;OK;");
    // Closing with a zero linger time resets the connection instead of closing it.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);

    const ChildResult player = m_player->Wait();
    EXPECT_EQ(player.exitCode, 0);
    EXPECT_NE(player.err.find("[Pallomir.W32] Listening thread has been terminated due to an exception."),
              std::string::npos)
        << player.err;
    EXPECT_NE(player.err.find("'Connection reset by peer.'"), std::string::npos) << player.err;
    EXPECT_NE(ReadFile("Error.log").find("Warning: Argument stack is not empty: Popping element 'ab'"),
              std::string::npos);
}
