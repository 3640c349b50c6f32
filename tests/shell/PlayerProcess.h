#pragma once
// Runs the built player as a child process in the current directory.
#include <sys/types.h>

#include <string>
#include <vector>

namespace pallomir::test {

struct PlayerResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string PlayerPath();
// Runs the player to its end without a screen, whatever display the test machine has: a
// box or a dialog on a screen would wait for a person.
PlayerResult RunPlayer(const std::vector<std::string>& args, const std::string& program = PlayerPath());

// A player running beside the test on the test's display, for tests that act on its windows
// as a person would, or without a screen (`headless`) for tests that only talk to it. Its
// output goes to player.out and player.err. A player still running when the object goes is
// killed.
class PlayerChild {
public:
    explicit PlayerChild(const std::vector<std::string>& args, const std::string& program = PlayerPath(),
                         bool headless = false);
    ~PlayerChild();
    PlayerChild(const PlayerChild&) = delete;
    PlayerChild& operator=(const PlayerChild&) = delete;

    bool Running();
    // Sends the signal to the player while it runs; false when it has ended.
    bool Signal(int signal);
    // Waits for the player to end, at most `seconds`; true when it has ended.
    bool WaitForExit(int seconds);
    // The exit code once ended (-1 for a player ended by a signal or still running).
    int ExitCode() const { return m_iExitCode; }
    std::string Out() const;
    std::string Err() const;

private:
    pid_t m_pid = -1;
    int m_iExitCode = -1;
};

} // namespace pallomir::test
