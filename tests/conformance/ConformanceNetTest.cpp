// The conformance cases against the real player, started with "-i NET <port>", one player
// per case.
#include "conformance/TQConformance.h"
#include "shell/PlayerProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pallomir::test;

namespace {

int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

pid_t StartPlayer(int port)
{
    const std::string program = PlayerPath();
    const std::string portText = std::to_string(port);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open("player.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // Headless: a message box on a desktop would wait for a person.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execl(program.c_str(), program.c_str(), "-s", "-i", "NET", portText.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

int Connect(int port)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return s;
        ::close(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// What the player answers: the player keeps serving after the editor leaves, so reading
// stops once the case's replies are complete (a little later, so that extra bytes show),
// when the player closes the connection, or when it stays silent too long.
std::string Exchange(int s, const ConformanceCase& c)
{
    const std::string bytes = CaseInput(c);
    const std::size_t expected = CaseExpected(c).size();
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(s, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string replies;
    char buffer[4096];
    for (;;) {
        // Until the set-up listing has arrived whole, nothing of the case's own replies has.
        const std::string own = WithoutSetupReply(c, replies);
        const bool complete = own.rfind("<no set-up reply> ", 0) != 0 && own.size() >= expected;
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, complete ? 100 : 20000) <= 0) break;
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        replies.append(buffer, static_cast<std::size_t>(n));
    }
    return replies;
}

void StopPlayer(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::string RunOverNetwork(const ConformanceCase& c)
{
    PreparePluginDirectory(c.pluginPresent);
    PrepareDataFiles(c);
    const int port = FreePort();
    const pid_t pid = StartPlayer(port);
    const int s = Connect(port);
    if (s < 0) {
        StopPlayer(pid);
        return "<no connection>";
    }
    const std::string replies = Exchange(s, c);
    ::close(s);
    StopPlayer(pid);
    return WithoutSetupReply(c, replies);
}

} // namespace

TEST(Conformance, EveryCaseOverTcpAgainstThePlayer)
{
    const auto files = ConformanceCaseFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        for (const ConformanceCase& c : LoadConformanceCases(file)) {
            SCOPED_TRACE(c.file + ":" + std::to_string(c.line) + " " + c.name);
            EXPECT_EQ(RunOverNetwork(c), CaseExpected(c));
        }
    }
}
