#include "platform/fx/CompilerWorker.h"

#include "platform/fx/CompileResultCodec.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pallomir::fx {
namespace {

constexpr std::uint32_t kMaxFrameBytes = 256u << 20;
// How long the player waits beyond a compilation's own limit before it gives the server up.
constexpr int kServerGraceSeconds = 30;
constexpr int kServerSocket = 3;

struct Request {
    std::string source;
    std::string entryPoint;
    std::string profile;
    std::uint32_t timeoutSeconds = 30;
};

std::string EncodeRequest(const Request& request)
{
    ByteWriter w;
    w.Text(request.source);
    w.Text(request.entryPoint);
    w.Text(request.profile);
    w.Number(request.timeoutSeconds);
    return w.Bytes();
}

bool DecodeRequest(const std::string& bytes, Request& request)
{
    ByteReader r(bytes);
    return r.Text(request.source) && r.Text(request.entryPoint) && r.Text(request.profile) &&
           r.Number(request.timeoutSeconds) && r.AtEnd();
}

HlslCompileResult Failure(std::string text)
{
    HlslCompileResult result;
    result.errors = std::move(text);
    result.compilerFailed = true;
    return result;
}

// ---- frames

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendFrame(int fd, const std::string& bytes)
{
    char header[4];
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (int k = 0; k < 4; ++k)
        header[k] = static_cast<char>(size >> (8 * k) & 0xFF);
    return SendAll(fd, header, sizeof header) && SendAll(fd, bytes.data(), bytes.size());
}

enum class Received { Frame, Closed, TimedOut, Abandoned };

// Reads one frame from `fd`. `timeoutMs` < 0 waits for ever; a readable or closed `watch`
// socket (the one a request came from) means its sender is gone.
class FrameReader {
public:
    FrameReader(int fd, int timeoutMs, int watch)
        : m_fd(fd), m_watch(watch), m_timeoutMs(timeoutMs),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }

    Received Read(std::string& bytes)
    {
        char header[4];
        Received status = Exactly(header, sizeof header);
        if (status != Received::Frame) return status;
        std::uint32_t size = 0;
        for (int k = 0; k < 4; ++k)
            size |= static_cast<std::uint32_t>(static_cast<unsigned char>(header[k])) << (8 * k);
        if (size > kMaxFrameBytes) return Received::Closed;
        bytes.assign(size, '\0');
        return Exactly(bytes.data(), size);
    }

private:
    Received Exactly(char* out, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            int wait = -1;
            if (m_timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    m_deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return Received::TimedOut;
                wait = static_cast<int>(left.count());
            }
            pollfd polled[2] = {{m_fd, POLLIN, 0}, {m_watch, POLLIN, 0}};
            const int ready = poll(polled, m_watch >= 0 ? 2 : 1, wait);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return Received::Closed;
            if (ready == 0) return Received::TimedOut;
            if (m_watch >= 0 && polled[1].revents)
                return Received::Abandoned; // nothing else may come from it
            const ssize_t n = recv(m_fd, out + done, size - done, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Received::Closed;
            done += static_cast<size_t>(n);
        }
        return Received::Frame;
    }

    int m_fd;
    int m_watch;
    int m_timeoutMs;
    std::chrono::steady_clock::time_point m_deadline;
};

// ---- the child processes

// A server or worker answers to no signal meant for the player: interrupts reach the whole
// process group, and the player's handlers (a crash report, say) must not run in them.
void PlainSignals()
{
    for (int signal = 1; signal < NSIG; ++signal)
        std::signal(signal, SIG_DFL);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Keeps standard input, output and error and `keep` (moved to descriptor 3); the player's
// files, sockets and devices are not the server's to hold open.
int CloseOtherDescriptors(int keep)
{
    if (keep != kServerSocket) {
        dup2(keep, kServerSocket);
        if (keep > kServerSocket) close(keep);
    }
    std::vector<int> open;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (fd > kServerSocket && fd != dirfd(dir)) open.push_back(fd);
        }
        closedir(dir);
    }
    for (const int fd : open)
        close(fd);
    return kServerSocket;
}

[[noreturn]] void RunWorker(int fd)
{
    // What a crashing compiler prints is of no use to a player; its failure is reported.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    for (;;) {
        std::string bytes;
        Request request;
        if (FrameReader(fd, -1, -1).Read(bytes) != Received::Frame || !DecodeRequest(bytes, request))
            _exit(0);
        const HlslCompileResult result = CompileHlsl(request.source, request.entryPoint, request.profile);
        if (!SendFrame(fd, EncodeCompileResult(result))) _exit(0);
    }
}

std::string Ending(int status)
{
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

// The server's worker: started again after every death.
class Worker {
public:
    ~Worker() { End(true); }

    // The encoded answer to `request`; empty when the player went away meanwhile.
    std::string Answer(const std::string& frame, const Request& request, int client)
    {
        Reap();
        if (!m_pid && !Start())
            return EncodeCompileResult(
                Failure(std::string("could not start the shader compiler: ") + std::strerror(errno)));
        if (!SendFrame(m_socket, frame)) {
            End(true); // died while waiting for work: a new one takes the request
            if (!Start() || !SendFrame(m_socket, frame))
                return EncodeCompileResult(Failure("could not reach the shader compiler"));
        }
        std::string answer;
        const Received status =
            FrameReader(m_socket, static_cast<int>(request.timeoutSeconds) * 1000, client).Read(answer);
        if (status == Received::Frame) return answer;
        if (status == Received::Abandoned) {
            End(true);
            return {};
        }
        const int ended = End(status == Received::TimedOut);
        if (status == Received::TimedOut)
            return EncodeCompileResult(Failure("the shader compiler did not finish '" + request.entryPoint +
                                               "' within " + std::to_string(request.timeoutSeconds) + " s"));
        return EncodeCompileResult(
            Failure("the shader compiler failed on '" + request.entryPoint + "' (" + Ending(ended) + ")"));
    }

private:
    bool Start()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            close(kServerSocket); // the player's socket is the server's alone
            RunWorker(fds[1]);
        }
        close(fds[1]);
        m_socket = fds[0];
        m_pid = pid;
        return true;
    }

    // Ends the worker (killing it when asked) and answers how it ended.
    int End(bool kill)
    {
        int status = 0;
        if (!m_pid) return status;
        if (kill) ::kill(m_pid, SIGKILL);
        close(m_socket);
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
        m_socket = -1;
        return status;
    }

    // Forgets a worker that has died on its own.
    void Reap()
    {
        int status = 0;
        if (m_pid && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            close(m_socket);
            m_pid = 0;
            m_socket = -1;
        }
    }

    pid_t m_pid = 0;
    int m_socket = -1;
};

[[noreturn]] void RunServer(int client)
{
    PlainSignals();
    client = CloseOtherDescriptors(client);
    PrepareHlslCompiler(); // once here, so that every worker forked from here finds it done
    {
        Worker worker;
        for (;;) {
            std::string frame;
            Request request;
            if (FrameReader(client, -1, -1).Read(frame) != Received::Frame || !DecodeRequest(frame, request))
                break;
            const std::string answer = worker.Answer(frame, request, client);
            if (answer.empty() || !SendFrame(client, answer)) break;
        }
    }
    _exit(0); // no exit handlers or destructors of the player's objects in this copy
}

} // namespace

CompilerWorkerClient& CompilerWorkerClient::Instance()
{
    static CompilerWorkerClient client;
    return client;
}

bool CompilerWorkerClient::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string error;
    return m_server || StartLocked(error);
}

void CompilerWorkerClient::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked(false);
}

int CompilerWorkerClient::Process()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_server);
}

bool CompilerWorkerClient::StartLocked(std::string& error)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        RunServer(fds[1]);
    }
    close(fds[1]);
    m_socket = fds[0];
    m_server = pid;
    return true;
}

void CompilerWorkerClient::StopLocked(bool kill)
{
    if (!m_server) return;
    if (kill) ::kill(m_server, SIGKILL);
    close(m_socket); // the server ends when its socket closes
    int status = 0;
    while (waitpid(m_server, &status, 0) < 0 && errno == EINTR) {
    }
    m_server = 0;
    m_socket = -1;
}

HlslCompileResult CompilerWorkerClient::Compile(const std::string& source, const std::string& entryPoint,
                                                const std::string& profile, int timeoutSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Request request{source, entryPoint, profile, static_cast<std::uint32_t>(std::max(1, timeoutSeconds))};
    const std::string frame = EncodeRequest(request);
    // A server that died since the last compilation (its socket closes when it dies) is
    // replaced once; one that stops answering is given up.
    for (int attempt = 0;; ++attempt) {
        std::string error;
        if (!m_server && !StartLocked(error)) return Failure("could not start the shader compiler: " + error);
        std::string answer;
        const Received status =
            SendFrame(m_socket, frame)
                ? FrameReader(m_socket,
                              (static_cast<int>(request.timeoutSeconds) + kServerGraceSeconds) * 1000, -1)
                      .Read(answer)
                : Received::Closed;
        HlslCompileResult result;
        if (status == Received::Frame && DecodeCompileResult(answer, result)) return result;
        StopLocked(true);
        if (status != Received::Closed || attempt > 0)
            return Failure("the shader compiler stopped answering while compiling '" + entryPoint + "'");
    }
}

} // namespace pallomir::fx
