#pragma once
// Tokens of the effect preprocessor: identifiers, numbers, strings and punctuators (the
// operators of several characters as one token), each remembering whether white space came
// before it, so that text rebuilt from tokens reads as it was written.
#include <string>
#include <vector>

namespace pallomir::fx {

struct PpToken {
    enum class Kind { Identifier, Number, String, Punctuation } kind = Kind::Punctuation;
    std::string text; // strings with their quotes
    bool spaceBefore = false;
    std::vector<int> hidden; // macros that must not expand this token (sorted ids)
    bool Is(const char* punctuation) const { return kind == Kind::Punctuation && text == punctuation; }
};

// One logical line (comments already removed) as tokens.
std::vector<PpToken> LexPreprocessorLine(const std::string& line);
// Text of tokens, a space where white space was.
std::string JoinPpTokens(const std::vector<PpToken>& tokens);

} // namespace pallomir::fx
