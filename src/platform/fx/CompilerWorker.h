#pragma once
// The two processes behind CompileHlslIsolated (see IsolatedHlslCompiler.h): the server,
// which lives as long as the player and never compiles, and the worker it forks, which
// compiles one request after another until it dies. Requests and answers cross socket pairs
// as frames: a 32-bit length, then the bytes.
#include "platform/fx/HlslCompiler.h"

#include <mutex>
#include <string>
#include <sys/types.h>

namespace pallomir::fx {

// The player's side: one server, its socket, and the turns of the threads that compile.
class CompilerWorkerClient {
public:
    static CompilerWorkerClient& Instance();
    bool Start();
    void Stop();
    int Process();
    HlslCompileResult Compile(const std::string& source, const std::string& entryPoint,
                              const std::string& profile, int timeoutSeconds);

private:
    bool StartLocked(std::string& error);
    void StopLocked(bool kill);

    std::mutex m_mutex;
    int m_socket = -1;
    pid_t m_server = 0;
};

} // namespace pallomir::fx
