// SIGTERM and SIGINT end the player the way closing its window does, also while a script is
// still loading (nothing else looks at the window then).
#include "shell/PlayerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

using pallomir::test::PlayerChild;
using pallomir::test::WriteFile;

namespace {

std::string Token(const std::string& text, int type)
{
    // The size counts the text and the digits of the type and of the size itself.
    const std::size_t bare = text.size() + std::to_string(type).size();
    std::size_t size = bare + std::to_string(bare).size();
    if (std::to_string(size).size() > std::to_string(bare).size()) ++size;
    return std::to_string(size) + ";" + std::to_string(type) + ";" + text + ";" + std::string(1, '\0');
}

// A message once loading runs, then enough work for minutes of loading (the slot table
// grown to its largest and emptied again, over and over), then a last message.
std::string LongScript()
{
    std::string script = Token("loading", 3) + Token("msg", 1);
    const std::string grow = Token("65536", 3) + Token("ssc", 1);
    const std::string shrink = Token("0", 3) + Token("ssc", 1);
    for (int i = 0; i < 100000; ++i)
        script += grow + shrink;
    return script + Token("loaded", 3) + Token("msg", 1) + Token("quit", 1);
}

bool WaitForText(PlayerChild& player, const std::string& text, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (player.Err().find(text) == std::string::npos) {
        if (!player.Running() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(PlayerSignal, TermAndIntEndALoadingPlayerCleanly)
{
    WriteFile("long.txt", LongScript());
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        std::filesystem::remove("player.err"); // the last run's words are not this one's
        PlayerChild player({"-s", "-w", "-i", "FILE", "long.txt"}, pallomir::test::PlayerPath(), true);
        ASSERT_TRUE(WaitForText(player, "The message just sent was: 'loading'", 60)) << player.Err();
        ASSERT_TRUE(player.Signal(signal));
        // Generous for loaded machines: loading the whole script would take minutes.
        ASSERT_TRUE(player.WaitForExit(10));
        EXPECT_EQ(player.ExitCode(), 0);
        EXPECT_EQ(player.Err().find("The message just sent was: 'loaded'"), std::string::npos);
    }
}
