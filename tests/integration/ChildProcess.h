#pragma once
// Runs the built player and tools as child processes in the current directory, their
// standard output and error captured in files.
#include <string>
#include <sys/types.h>
#include <vector>

namespace pallomir::test {

// A path below the build folder.
std::string BuiltPath(const std::string& relative);
std::string PlayerBinary();
std::string PackTool();
std::string SendTool();

struct ChildResult {
    int exitCode = -1; // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs to the end; the output lands in <tag>.out and <tag>.err.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& tag = "child");

// A child that runs beside the test; killed if still running when this object goes.
class BackgroundChild {
public:
    BackgroundChild(const std::string& program, const std::vector<std::string>& args,
                    const std::string& tag = "background");
    ~BackgroundChild();
    BackgroundChild(const BackgroundChild&) = delete;
    BackgroundChild& operator=(const BackgroundChild&) = delete;

    bool IsRunning();
    // Waits for the end and collects the output.
    ChildResult Wait();

private:
    pid_t m_pid = -1;
    std::string m_tag;
    int m_status = 0;
    bool m_ended = false;
};

// A port that was free a moment ago.
int FreeLoopbackPort();
// Waits until something accepts connections on the port (the probe connection is closed
// at once) or the child has ended; false when the child ended or nobody listened in time.
bool WaitUntilListening(int port, BackgroundChild& child);

} // namespace pallomir::test
