/*
 * Passes every call on to the client that CompilerWorkerClient::Instance() returns, so starting,
 * stopping, asking for the process id and compiling all reach the worker through one accessor and
 * no state is kept here.
 */
#include "platform/fx/IsolatedHlslCompiler.h"

#include "platform/fx/CompilerWorker.h"

namespace pallomir::fx {

bool StartCompilerWorker()
{
    return CompilerWorkerClient::Instance().Start();
}

void StopCompilerWorker()
{
    CompilerWorkerClient::Instance().Stop();
}

int CompilerWorkerProcess()
{
    return CompilerWorkerClient::Instance().Process();
}

HlslCompileResult CompileHlslIsolated(const std::string& source, const std::string& entryPoint,
                                      const std::string& profile, int timeoutSeconds)
{
    return CompilerWorkerClient::Instance().Compile(source, entryPoint, profile, timeoutSeconds);
}

} // namespace pallomir::fx
