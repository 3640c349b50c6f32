#pragma once
// Helpers for tests that need a real X display (label x11): a window manager for the test's
// lifetime and xdotool to find windows and press keys like a person.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace pallomir::test {

// Standard output of a shell command, without the final line break. The output goes
// through a file, not a pipe: a process forked meanwhile by another thread (SDL shows its
// message boxes from a forked child) would inherit the pipe and keep it open for ever.
inline std::string RunCommand(const std::string& command)
{
    static std::atomic<int> counter{0};
    const std::string file =
        "x11-command-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".txt";
    const int status = std::system(("( " + command + " ) > " + file + " 2>/dev/null").c_str());
    (void)status; // the output tells what happened
    std::string output;
    if (FILE* in = std::fopen(file.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, in))
            output += buffer;
        std::fclose(in);
    }
    std::remove(file.c_str());
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// Tries a check every 100 ms, at most `attempts` times.
template <class Check> bool Eventually(Check check, int attempts = 100)
{
    for (int i = 0; i < attempts; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The id of the first shown window whose title is exactly `title`, or "". The window tree
// is read with xwininfo, which also understands titles stored as UTF-8 only (as SDL's
// message boxes store them).
inline std::string FindWindow(const std::string& title)
{
    const std::string tree = RunCommand("xwininfo -root -tree 2>/dev/null");
    const std::string needle = " \"" + title + "\":";
    for (std::size_t at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) {
        const std::size_t lineStart = tree.rfind('\n', at) + 1;
        const std::size_t idStart = tree.find_first_not_of(' ', lineStart);
        const std::string id = tree.substr(idStart, at - idStart);
        if (RunCommand("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos)
            return id;
    }
    return "";
}

// Repeats an action until `done` holds: a key or click sent while a window is still
// settling may be lost, and a person would simply try again.
template <class Action, class Done> bool RepeatUntil(Action action, Done done, int attempts = 15)
{
    for (int i = 0; i < attempts; ++i) {
        action();
        if (Eventually(done, 20)) return true;
    }
    return false;
}

inline std::string WaitForWindow(const std::string& title)
{
    std::string id;
    Eventually([&] { return !(id = FindWindow(title)).empty(); }, 300);
    return id;
}

// Shell commands that bring a window to the front and give it the keyboard.
inline std::string Focus(const std::string& window)
{
    // Without --sync: waiting for a focus change never ends when the window has it already.
    return "xdotool windowactivate " + window + " 2>/dev/null; xdotool windowfocus " + window +
           " 2>/dev/null; sleep 0.1; ";
}

// Gives a window the focus and types keys into it (xdotool key names, e.g. "Escape").
inline void PressKeys(const std::string& window, const std::string& keys)
{
    RunCommand(Focus(window) + "xdotool key --clearmodifiers " + keys);
}

// Sends keys straight to a window, focused or not.
inline void SendKeys(const std::string& window, const std::string& keys)
{
    RunCommand("xdotool key --window " + window + " " + keys);
}

// Clicks at a point given in the window's own coordinates.
inline void ClickAt(const std::string& window, int x, int y)
{
    // Without --sync: waiting for the pointer to move never ends when it is there already.
    RunCommand("xdotool windowraise " + window + " 2>/dev/null; xdotool mousemove --window " + window + " " +
               std::to_string(x) + " " + std::to_string(y) + "; sleep 0.1; xdotool click 1");
}

// Runs openbox while the test lives, unless a window manager is already there.
class X11Session {
public:
    X11Session()
    {
        if (!HasDisplay()) return;
        // The virtual server resets when its last client leaves, as the previous test's
        // process did: wait until it takes connections again.
        Eventually([] { return !RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").empty(); });
        if (WindowManagerRuns()) return;
        char program[] = "openbox";
        char option[] = "--sm-disable";
        char* argv[] = {program, option, nullptr};
        if (posix_spawnp(&m_pid, program, nullptr, nullptr, argv, environ) != 0) {
            m_pid = 0;
            return;
        }
        Eventually([] { return WindowManagerRuns(); });
    }
    ~X11Session()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    static bool HasDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        return display && *display;
    }

private:
    static bool WindowManagerRuns()
    {
        const std::string property = RunCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        const std::string marker = "window id # ";
        const std::size_t at = property.find(marker);
        if (at == std::string::npos) return false;
        const std::string id = property.substr(
            at + marker.size(), property.find_first_of(" \n", at + marker.size()) - (at + marker.size()));
        // The property outlives a manager that died while the server stayed up: the window
        // it names must still be there.
        return std::system(("xwininfo -id " + id + " >/dev/null 2>&1").c_str()) == 0;
    }

    pid_t m_pid = 0;
};

} // namespace pallomir::test
