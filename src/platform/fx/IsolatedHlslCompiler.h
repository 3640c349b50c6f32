#pragma once
// glslang can crash on some sources (any call of noise(), some constant folds), and a demo's
// effect files are outside input: each compilation runs in a child process, so a bad effect
// yields an error text, never a dead player. The child is a fork of this process, so call
// this from one thread at a time (the one that loads effects).
#include "platform/fx/HlslCompiler.h"

namespace pallomir::fx {

// As CompileHlsl; when the compiler dies or runs longer than `timeoutSeconds`, the result
// is a failure that says so.
HlslCompileResult CompileHlslIsolated(const std::string& source, const std::string& entryPoint,
                                      const std::string& profile, int timeoutSeconds = 30);

} // namespace pallomir::fx
