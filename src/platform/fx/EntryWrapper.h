#pragma once
// `compile ps_2_0 f(1.5, true)` gives values to the uniform parameters of f, in order. The
// shader compiler takes no such values, so the effect compiles a small entry point that calls
// f with them and passes the other parameters through.
#include <string>

namespace pallomir::fx {

// Writes to `wrapper` the HLSL of function `wrapperName` (appended to the source, it becomes
// the entry point). False with a reason when `entry` is not defined in `hlsl` or the number
// of arguments does not match its uniform parameters.
bool WrapEntryWithArguments(const std::string& hlsl, const std::string& entry, const std::string& arguments,
                            const std::string& wrapperName, std::string& wrapper, std::string& error);

} // namespace pallomir::fx
