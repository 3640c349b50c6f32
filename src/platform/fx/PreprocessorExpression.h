#pragma once
// The integer expression of `#if` and `#elif`, after `defined` and macros have been replaced:
// C's operators and precedence on 64-bit integers, names that are left counting as 0.
#include "platform/fx/PreprocessorTokens.h"

#include <string>
#include <vector>

namespace pallomir::fx {

// False with a reason for a malformed expression or a division by zero.
bool EvaluatePreprocessorExpression(const std::vector<PpToken>& tokens, long long& value, std::string& error);

} // namespace pallomir::fx
