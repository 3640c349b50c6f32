/*
 * Starts the player with fork and execve, sends its output to files in the current directory and
 * turns its wait status into an exit code. One path blocks until the player ends and returns
 * everything at once; the other keeps the process id and polls it. Objects of the polling kind
 * share the same two output names, so two at once in one directory would overwrite each other.
 */
#include "shell/PlayerProcess.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace pallomir::test {

namespace {

// Starts the player with its output in two files; `headless` hides every display from it.
pid_t Start(const std::vector<std::string>& args, const std::string& program, const char* out,
            const char* err, bool headless)
{
    // These pointers borrow from the caller's strings, which must stay unchanged until execve has
    // copied them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The environment is made before the fork: the child of a threaded test may call only
    // what is safe after a fork.
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (headless && (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0)) continue;
        // Keeps the original pointer, since the copy in text dies with this turn of the loop.
        envp.push_back(*entry);
    }
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child opens its files after the fork, so the parent may briefly still read an
        // earlier run's output.
        const int outFile = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFile = ::open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(outFile, 1);
        ::dup2(errFile, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

int ExitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string PlayerPath()
{
    return std::string(PALLOMIR_BINARY_DIR) + "/src/shell/pallomir";
}

PlayerResult RunPlayer(const std::vector<std::string>& args, const std::string& program)
{
    PlayerResult result;
    const pid_t pid = Start(args, program, "child.out", "child.err", true);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = ExitCodeOf(status);
    result.out = ReadFile("child.out");
    result.err = ReadFile("child.err");
    return result;
}

PlayerChild::PlayerChild(const std::vector<std::string>& args, const std::string& program, bool headless)
    : m_pid(Start(args, program, "player.out", "player.err", headless))
{
}

PlayerChild::~PlayerChild()
{
    // Killing is followed by a blocking wait, so no zombie process stays behind.
    if (!Running()) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

bool PlayerChild::Running()
{
    if (m_pid <= 0) return false;
    int status = 0;
    const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    if (ended == 0) return true;
    if (ended == m_pid) m_iExitCode = ExitCodeOf(status);
    // Once reaped, the id may be reused by the system, and -1 makes later calls return early.
    m_pid = -1;
    return false;
}

bool PlayerChild::Signal(int signal)
{
    return Running() && ::kill(m_pid, signal) == 0;
}

bool PlayerChild::WaitForExit(int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Running()) {
        // The player is polled before the clock is checked, so even zero seconds allows one look.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string PlayerChild::Out() const
{
    return ReadFile("player.out");
}

std::string PlayerChild::Err() const
{
    return ReadFile("player.err");
}

} // namespace pallomir::test
