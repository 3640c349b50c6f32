/*
 * Turns effect source into a flat list of tokens in one pass from front to back. Scanner keeps one
 * position, a line count and a flag that tells whether a `#` would open a directive. Each helper
 * starts at the current position and leaves it just past what it consumed, or on the newline that
 * Run must still see. Run picks the helper from the first character, and Token appends one token
 * with its offsets and line. The first unclosed string or comment ends the scan, and the tokens
 * read before it stay in the vector.
 */
#include "platform/fx/EffectTokenizer.h"

#include <cctype>

namespace pallomir::fx {
namespace {

// ASCII only, without the C library's locale lookups: effect files are read often.
bool Digit(char c)
{
    return c >= '0' && c <= '9';
}

bool IdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IdentifierPart(char c)
{
    return IdentifierStart(c) || Digit(c);
}

// Newline is not in this set: Run handles it apart, to count the line and to allow a directive
// again.
bool Space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

class Scanner {
public:
    explicit Scanner(const std::string& source) : m_s(source) {}

    bool Run(std::vector<EffectToken>& tokens, std::string& error)
    {
        while (m_at < m_s.size()) {
            const char c = m_s[m_at];
            if (c == '\n') {
                ++m_line;
                ++m_at;
                m_lineStart = true;
            } else if (Space(c)) {
                ++m_at;
            } else if (c == '/' && Next() == '/') {
                SkipLine();
            } else if (c == '/' && Next() == '*') {
                if (!SkipBlockComment(error)) return false;
            } else if (c == '#' && m_lineStart) {
                SkipDirective();
            } else {
                m_lineStart = false;
                if (!Token(tokens, error)) return false;
            }
        }
        return true;
    }

private:
    char Next() const { return m_at + 1 < m_s.size() ? m_s[m_at + 1] : '\0'; }

    // Stops on the newline, not past it, so that Run counts the line and sets m_lineStart.
    void SkipLine()
    {
        while (m_at < m_s.size() && m_s[m_at] != '\n')
            ++m_at;
    }

    // A directive runs to the end of its line, continued by a backslash before the newline.
    void SkipDirective()
    {
        while (m_at < m_s.size() && m_s[m_at] != '\n') {
            // A continued newline is consumed here and does not reach Run, so it has to be counted
            // here.
            if (m_s[m_at] == '\\' && Next() == '\n') {
                m_at += 2;
                ++m_line;
                continue;
            }
            ++m_at;
        }
    }

    bool SkipBlockComment(std::string& error)
    {
        // The message names the line where the comment opens, so it is kept before the loop moves
        // m_line on.
        const unsigned line = m_line;
        // Both opening characters are skipped first, or the opening star could also serve as the
        // closing one.
        m_at += 2;
        while (m_at + 1 < m_s.size() && !(m_s[m_at] == '*' && m_s[m_at + 1] == '/')) {
            if (m_s[m_at] == '\n') ++m_line;
            ++m_at;
        }
        if (m_at + 1 >= m_s.size()) {
            error = "line " + std::to_string(line) + ": comment is not closed";
            return false;
        }
        m_at += 2;
        return true;
    }

    bool Token(std::vector<EffectToken>& tokens, std::string& error)
    {
        EffectToken token;
        token.begin = m_at;
        token.line = m_line;
        const char c = m_s[m_at];
        if (IdentifierStart(c)) {
            token.kind = EffectToken::Kind::Identifier;
            while (m_at < m_s.size() && IdentifierPart(m_s[m_at]))
                ++m_at;
            token.text = m_s.substr(token.begin, m_at - token.begin);
        } else if (Digit(c) || (c == '.' && Digit(Next()))) {
            // A dot begins a number only before a digit: `.5` is one number, while `a.x` gives
            // three tokens.
            token.kind = EffectToken::Kind::Number;
            Number(token.begin);
            token.text = m_s.substr(token.begin, m_at - token.begin);
        } else if (c == '"') {
            token.kind = EffectToken::Kind::String;
            // For a string, begin and end take in the quotes and backslashes, while text has
            // neither, so their lengths differ.
            if (!String(token.text)) {
                error = "line " + std::to_string(token.line) + ": string is not closed";
                return false;
            }
        } else {
            token.text = std::string(1, c);
            ++m_at;
        }
        token.end = m_at;
        tokens.push_back(std::move(token));
        return true;
    }

    // Digits, a fraction, an exponent with its sign, and suffixes (1.5f, 0x10, 2e-3h).
    void Number(size_t begin)
    {
        const bool hex = m_s.compare(begin, 2, "0x") == 0 || m_s.compare(begin, 2, "0X") == 0;
        while (m_at < m_s.size()) {
            const char c = m_s[m_at];
            // A sign belongs to a decimal exponent only: `2e-3` is one number, but `0x1e+2` gives
            // `0x1e`, `+` and `2`, because there the e is a digit.
            const bool sign =
                !hex && (c == '+' || c == '-') && (m_s[m_at - 1] == 'e' || m_s[m_at - 1] == 'E');
            if (!(IdentifierPart(c) || c == '.' || sign)) break;
            ++m_at;
        }
    }

    bool String(std::string& text)
    {
        ++m_at;
        while (m_at < m_s.size() && m_s[m_at] != '"') {
            if (m_s[m_at] == '\n') return false;
            // The backslash is dropped and the next character taken as it is, so an escaped quote
            // does not end the string.
            if (m_s[m_at] == '\\' && m_at + 1 < m_s.size()) ++m_at;
            text += m_s[m_at++];
        }
        if (m_at >= m_s.size()) return false;
        ++m_at;
        return true;
    }

    // A reference: the source must outlive the scanner.
    const std::string& m_s;
    size_t m_at = 0;
    unsigned m_line = 1;
    bool m_lineStart = true;
};

} // namespace

bool TokeniseEffect(const std::string& source, std::vector<EffectToken>& tokens, std::string& error)
{
    tokens.clear();
    tokens.reserve(source.size() / 4);
    return Scanner(source).Run(tokens, error);
}

} // namespace pallomir::fx
