#include "platform/fx/IsolatedHlslCompiler.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pallomir::fx {
namespace {

// The result crosses the pipe as numbers and length-prefixed texts.
class Writer {
public:
    void Number(std::uint32_t value) { m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void Text(const std::string& text)
    {
        Number(static_cast<std::uint32_t>(text.size()));
        m_bytes += text;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool Number(std::uint32_t& value)
    {
        if (m_bytes.size() - m_at < sizeof value) return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool Text(std::string& text)
    {
        std::uint32_t size = 0;
        if (!Number(size) || m_bytes.size() - m_at < size) return false;
        text.assign(m_bytes, m_at, size);
        m_at += size;
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

std::string Encode(const HlslCompileResult& result)
{
    Writer w;
    const CompiledShader& s = result.shader;
    w.Number(result.ok ? 1 : 0);
    w.Text(result.errors);
    w.Number(s.stage == ShaderStage::Vertex ? 0 : 1);
    w.Text(s.glsl);
    w.Number(static_cast<std::uint32_t>(s.constants.size()));
    for (const ConstantInfo& c : s.constants) {
        w.Text(c.name);
        w.Number(c.firstRegister);
        w.Number(c.component);
        w.Number(c.registerCount);
    }
    w.Number(static_cast<std::uint32_t>(s.samplers.size()));
    for (const SamplerInfo& sampler : s.samplers) {
        w.Text(sampler.name);
        w.Number(sampler.stage);
        w.Number(static_cast<std::uint32_t>(sampler.kind));
    }
    w.Number(static_cast<std::uint32_t>(s.inputs.size()));
    for (const VertexInputInfo& input : s.inputs) {
        w.Text(input.usage);
        w.Number(input.index);
    }
    return w.Bytes();
}

bool Decode(const std::string& bytes, HlslCompileResult& result)
{
    Reader r(bytes);
    CompiledShader& s = result.shader;
    std::uint32_t ok = 0, stage = 0, count = 0;
    if (!r.Number(ok) || !r.Text(result.errors) || !r.Number(stage) || !r.Text(s.glsl)) return false;
    result.ok = ok != 0;
    s.stage = stage == 0 ? ShaderStage::Vertex : ShaderStage::Pixel;
    if (!r.Number(count)) return false;
    s.constants.resize(count);
    for (ConstantInfo& c : s.constants)
        if (!r.Text(c.name) || !r.Number(c.firstRegister) || !r.Number(c.component) ||
            !r.Number(c.registerCount))
            return false;
    if (!r.Number(count)) return false;
    s.samplers.resize(count);
    for (SamplerInfo& sampler : s.samplers) {
        std::uint32_t kind = 0;
        if (!r.Text(sampler.name) || !r.Number(sampler.stage) || !r.Number(kind)) return false;
        sampler.kind = static_cast<SamplerInfo::Kind>(kind);
    }
    if (!r.Number(count)) return false;
    s.inputs.resize(count);
    for (VertexInputInfo& input : s.inputs)
        if (!r.Text(input.usage) || !r.Number(input.index)) return false;
    return r.AtEnd();
}

void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

[[noreturn]] void RunChild(int fd, const std::string& source, const std::string& entryPoint,
                           const std::string& profile)
{
    // What a crashing compiler prints is of no use to a player; its failure is reported.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    WriteAll(fd, Encode(CompileHlsl(source, entryPoint, profile)));
    close(fd);
    _exit(0); // no exit handlers or destructors of the parent's objects in the copy
}

// Reads the child's answer until it closes the pipe; false when the time runs out.
bool ReadAnswer(int fd, int timeoutSeconds, std::string& bytes)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

std::string Ending(int status)
{
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

HlslCompileResult Failure(std::string text)
{
    HlslCompileResult result;
    result.errors = std::move(text);
    return result;
}

} // namespace

HlslCompileResult CompileHlslIsolated(const std::string& source, const std::string& entryPoint,
                                      const std::string& profile, int timeoutSeconds)
{
    PrepareHlslCompiler(); // once here rather than in every child
    int fds[2];
    if (pipe(fds) != 0)
        return Failure(std::string("could not start the shader compiler: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return Failure(std::string("could not start the shader compiler: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(fds[1], source, entryPoint, profile);
    }
    close(fds[1]);
    std::string bytes;
    const bool finished = ReadAnswer(fds[0], timeoutSeconds, bytes);
    close(fds[0]);
    if (!finished) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!finished)
        return Failure("the shader compiler did not finish '" + entryPoint + "' within " +
                       std::to_string(timeoutSeconds) + " s");
    HlslCompileResult result;
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) || !Decode(bytes, result))
        return Failure("the shader compiler failed on '" + entryPoint + "' (" + Ending(status) + ")");
    return result;
}

} // namespace pallomir::fx
