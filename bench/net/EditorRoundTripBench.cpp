// The editor's round trip over loopback: one token sent to a running player
// ("pallomir -i NET <port>", started here in a temporary folder), its answer received.
// Each iteration times one token; the counters give the median and the 99th percentile
// in microseconds.
//
// Another player can be named with PALLOMIR_PLAYER; one already running can be used with
// PALLOMIR_PORT (it is then neither started nor stopped).
#include "protocol/CTQMessage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Token(const std::string& text, int type)
{
    const Tolvark::Data::CTQMessage msg(Tolvark::Data::CTQString(text), type);
    return std::to_string(msg.GetSize()) + ";" + std::to_string(type) + ";" + text + ";";
}

int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

int Connect(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// The player serving the editor, and the editor's connection to it.
class PlayerLink {
public:
    PlayerLink()
    {
        if (const char* port = std::getenv("PALLOMIR_PORT")) {
            m_fd = Connect(std::atoi(port));
        } else {
            Start();
        }
        if (m_fd < 0) throw std::runtime_error("no player to connect to");
    }

    ~PlayerLink()
    {
        if (m_pid > 0) {
            Send(Token("quit", 1));
            std::string answer;
            ReadAnswer(answer);
        }
        ::close(m_fd);
        if (m_pid > 0) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            std::error_code error;
            std::filesystem::remove_all(m_dir, error);
        }
    }

    void Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            sent += static_cast<std::size_t>(n);
        }
    }

    // One whole answer; its text may hold ";", so its length comes from the size field.
    void ReadAnswer(std::string& text)
    {
        std::string size, type;
        ReadField(size);
        ReadField(type);
        const long length = std::atol(size.c_str()) - static_cast<long>(size.size() + type.size());
        text.resize(static_cast<std::size_t>(std::max(length, 0L)) + 1);
        ReadExactly(text.data(), text.size());
        text.pop_back();
    }

private:
    void Start()
    {
        const char* player = std::getenv("PALLOMIR_PLAYER");
        const std::string program =
            player ? player : std::string(PALLOMIR_BINARY_DIR) + "/src/shell/pallomir";
        std::string dir = (std::filesystem::temp_directory_path() / "pallomir-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) throw std::runtime_error("no temporary folder");
        m_dir = dir;
        const int port = FreePort();
        const std::string portText = std::to_string(port);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Logs and boxes of the player stay in its own folder.
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            const int out = ::open("player.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(program.c_str(), program.c_str(), "-s", "-w", "-i", "NET", portText.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int attempt = 0; attempt < 1000 && m_fd < 0; ++attempt) {
            m_fd = Connect(port);
            if (m_fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void ReadExactly(char* into, std::size_t n)
    {
        while (n > 0) {
            const ssize_t got = ::recv(m_fd, into, n, 0);
            if (got <= 0) throw std::runtime_error("the player closed the connection");
            into += got;
            n -= static_cast<std::size_t>(got);
        }
    }

    void ReadField(std::string& field)
    {
        field.clear();
        for (char c = 0;;) {
            ReadExactly(&c, 1);
            if (c == ';') return;
            field += c;
        }
    }

    int m_fd = -1;
    pid_t m_pid = -1;
    std::string m_dir;
};

PlayerLink& Link()
{
    static PlayerLink link;
    return link;
}

void ReportLatencies(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// Times each token from the first byte sent to the last byte of its answer.
void RoundTrips(benchmark::State& state, const std::string& token, const std::string& expected)
{
    PlayerLink& link = Link();
    std::vector<double> micros;
    micros.reserve(100000);
    std::string answer;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        link.Send(token);
        link.ReadAnswer(answer);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (answer != expected) {
            state.SkipWithError(("unexpected answer: " + answer).c_str());
            break;
        }
    }
    ReportLatencies(state, micros);
}

// The editor pushing parameter values: an argument token answered "OK".
void BM_ArgumentRoundTrip(benchmark::State& state)
{
    RoundTrips(state, Token("0.25", 3), "OK");
}

// A command token that changes nothing: answered with a longer text.
void BM_CommandRoundTrip(benchmark::State& state)
{
    RoundTrips(state, Token("nothing", 1), "Unrecognized command 'nothing'");
}

} // namespace

BENCHMARK(BM_ArgumentRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
