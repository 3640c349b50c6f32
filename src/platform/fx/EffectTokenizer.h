#pragma once
// Tokens of effect source as the effect parser needs them: identifiers, numbers, strings and
// single punctuation characters, each with its place in the text. Comments and preprocessor
// lines are skipped (the shader compiler sees them in the source it is given).
#include <cstddef>
#include <string>
#include <vector>

namespace pallomir::fx {

struct EffectToken {
    enum class Kind { Identifier, Number, String, Punctuation } kind = Kind::Punctuation;
    std::string text; // strings without their quotes
    size_t begin = 0; // offset of the first character in the source
    size_t end = 0;   // offset after the last one
    unsigned line = 1;
    bool Is(const char* punctuation) const { return kind == Kind::Punctuation && text == punctuation; }
};

// False with a reason when a string or comment is left open.
bool TokeniseEffect(const std::string& source, std::vector<EffectToken>& tokens, std::string& error);

} // namespace pallomir::fx
