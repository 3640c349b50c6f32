/*
 * Starts programs as child processes for the tests and gathers their exit code and output. Each
 * child writes to two files named after a tag in the current directory, which are read back once
 * it has ended, so children running together need different tags. One path blocks until the child
 * ends; the other keeps it in an object that can be polled, waited for or killed. Loopback helpers
 * find a port and wait until a child accepts connections on it.
 */
#include "ChildProcess.h"

#include "support/TempDir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pallomir::test {

namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& tag)
{
    // The pointers refer to the caller's strings, and execv needs the closing null. Everything is
    // built before fork, so the child only makes system calls; if execv fails it leaves with 127
    // through _exit, without running the parent's exit handlers.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string outName = tag + ".out";
    const std::string errName = tag + ".err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

ChildResult Collect(int status, const std::string& tag)
{
    ChildResult result;
    // A child ended by a signal has no exit status and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(tag + ".out");
    result.err = ReadFile(tag + ".err");
    return result;
}

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

std::string BuiltPath(const std::string& relative)
{
    return std::string(PALLOMIR_BINARY_DIR) + "/" + relative;
}

std::string PlayerBinary()
{
    return BuiltPath("src/shell/pallomir");
}

std::string PackTool()
{
    return BuiltPath("tools/pallomir-pack/pallomir-pack");
}

std::string SendTool()
{
    return BuiltPath("tools/pallomir-send/pallomir-send");
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, const std::string& tag)
{
    const pid_t pid = Spawn(program, args, tag);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Collect(status, tag);
}

BackgroundChild::BackgroundChild(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& tag)
    : m_pid(Spawn(program, args, tag)), m_tag(tag)
{
}

// Keeps a child from outliving its test. IsRunning comes first because a child already reaped must
// not be signalled: its process id may belong to another process by then.
BackgroundChild::~BackgroundChild()
{
    if (m_pid > 0 && IsRunning()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
}

// With WNOHANG, waitpid returns 0 while the child runs and its id once it has ended. That call
// also reaps it, so m_ended prevents a second wait and m_status keeps the result for Wait.
bool BackgroundChild::IsRunning()
{
    if (m_ended) return false;
    if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
    return !m_ended;
}

ChildResult BackgroundChild::Wait()
{
    if (!m_ended) {
        ::waitpid(m_pid, &m_status, 0);
        m_ended = true;
    }
    return Collect(m_status, m_tag);
}

// Binding to port 0 lets the system choose, and getsockname tells which port it was. The socket is
// closed so that a child can bind there; 0 means failure.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Gives up after 3000 tries 10 ms apart, about 30 seconds, or as soon as the child ends. A
// successful probe is a real connection closed at once, which the child may see as a client that
// sent nothing.
bool WaitUntilListening(int port, BackgroundChild& child)
{
    // A generous bound for a loaded machine; the usual wait is a few milliseconds.
    for (int attempt = 0; attempt < 3000 && child.IsRunning(); ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(port);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace pallomir::test
