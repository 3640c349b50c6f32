/*
 * Splits a line into tokens and joins tokens back into text. LexPreprocessorLine chooses the kind
 * from the first characters and finds the end, for most kinds through a helper. That end is always
 * at least one past the start, so the loop moves on and no character but white space is lost.
 */
#include "platform/fx/PreprocessorTokens.h"

#include <cctype>
#include <cstring>

namespace pallomir::fx {
namespace {

// The cast keeps bytes above 127 from reaching isalpha as negative values, for which it is
// undefined.
bool IdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IdentifierPart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Longest first, so that "<<=" wins over "<<" and "<".
const char* const kPunctuators[] = {"<<=", ">>=", "##", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "++",
                                    "--",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=", "->", "::"};

// Near the end of the line compare sees fewer characters and simply does not match. What is not in
// the table is one character long, so "..." comes out as three tokens.
size_t PunctuatorLength(const std::string& line, size_t at)
{
    for (const char* p : kPunctuators) {
        const size_t n = std::strlen(p);
        if (line.compare(at, n, p) == 0) return n;
    }
    return 1;
}

size_t NumberEnd(const std::string& line, size_t at)
{
    size_t end = at;
    while (end < line.size()) {
        const char c = line[end];
        const char previous = end > at ? line[end - 1] : '\0';
        // A sign belongs to the number only right after e or E: 1e+5 is one token, 1+5 is three.
        // As in C, 0xE+1 is one token too.
        const bool sign = (c == '+' || c == '-') && (previous == 'e' || previous == 'E');
        if (!(IdentifierPart(c) || c == '.' || sign)) break;
        ++end;
    }
    return end;
}

size_t StringEnd(const std::string& line, size_t at)
{
    size_t end = at + 1;
    while (end < line.size() && line[end] != '"') {
        // A backslash takes the next character with it, so an escaped quote does not close the
        // string.
        if (line[end] == '\\' && end + 1 < line.size()) ++end;
        ++end;
    }
    return end < line.size() ? end + 1 : end; // an open string runs to the end of the line
}

} // namespace

std::vector<PpToken> LexPreprocessorLine(const std::string& line)
{
    std::vector<PpToken> tokens;
    bool space = false;
    size_t at = 0;
    while (at < line.size()) {
        const char c = line[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            ++at;
            continue;
        }
        PpToken token;
        token.spaceBefore = space;
        space = false;
        size_t end = at + 1;
        if (IdentifierStart(c)) {
            token.kind = PpToken::Kind::Identifier;
            while (end < line.size() && IdentifierPart(line[end]))
                ++end;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && at + 1 < line.size() &&
                    std::isdigit(static_cast<unsigned char>(line[at + 1])))) {
            token.kind = PpToken::Kind::Number;
            end = NumberEnd(line, at);
        } else if (c == '"') {
            token.kind = PpToken::Kind::String;
            end = StringEnd(line, at);
        } else {
            end = at + PunctuatorLength(line, at);
        }
        token.text = line.substr(at, end - at);
        tokens.push_back(std::move(token));
        at = end;
    }
    return tokens;
}

std::string JoinPpTokens(const std::vector<PpToken>& tokens)
{
    std::string text;
    for (const PpToken& token : tokens) {
        // A run of white space comes back as one space, and none is put before the first token.
        if (token.spaceBefore && !text.empty()) text += ' ';
        text += token.text;
    }
    return text;
}

} // namespace pallomir::fx
