#pragma once
// glslang can crash on some sources (any call of noise(), some constant folds), and a demo's
// effect files are outside input: nothing is compiled in the player's own process.
// Compilations go to a worker process, so a bad effect yields an error text, never a dead
// player.
//
// StartCompilerWorker() forks a small server process. The server forks the worker that
// compiles, passes requests to it over a socket pair, and starts a new worker whenever one
// dies or runs out of time. Call it from main before any thread exists: a child of a
// multi-threaded process inherits the locks other threads held at the fork and may wait on
// them forever (the graphics driver starts threads as soon as a device exists). When it was
// not started, the first compilation starts it, which is as safe as the process is still
// single-threaded; a server that died is started again the same way.
#include "platform/fx/HlslCompiler.h"

namespace pallomir::fx {

// Starts the server unless it runs; false when it cannot be started. Call it once, early.
bool StartCompilerWorker();
// Ends the server and its worker (the next compilation starts them again).
void StopCompilerWorker();
// The process id of the server, 0 when none runs.
int CompilerWorkerProcess();

// As CompileHlsl, in the worker. When the worker dies or runs longer than `timeoutSeconds`,
// the result is a failure that says so, with compilerFailed set. Any thread may call it;
// compilations take turns.
HlslCompileResult CompileHlslIsolated(const std::string& source, const std::string& entryPoint,
                                      const std::string& profile, int timeoutSeconds = 30);

} // namespace pallomir::fx
