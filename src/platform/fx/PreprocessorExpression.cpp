/*
 * Evaluates an integer expression by recursive descent straight over the tokens, without building
 * a tree. Evaluator keeps one cursor, m_at, which the parsing methods only move forward:
 * Conditional handles ?:, BinaryFrom the binary operators, and Unary the operands, going back to
 * Conditional inside parentheses. A method that returns false ends the whole run, and Run reports
 * the reason left in m_error or else a general one. The cursor is not reset, so an Evaluator
 * serves a single Run.
 */
#include "platform/fx/PreprocessorExpression.h"

#include <array>
#include <cstdlib>

namespace pallomir::fx {
namespace {

struct Binary {
    const char* op;
    int precedence; // higher binds tighter
};

// Tokens are matched by their whole text, so the order of the entries does not matter. BinaryFrom
// is first called with 1, which must stay the lowest precedence.
constexpr std::array<Binary, 18> kBinary = {{{"||", 1},
                                             {"&&", 2},
                                             {"|", 3},
                                             {"^", 4},
                                             {"&", 5},
                                             {"==", 6},
                                             {"!=", 6},
                                             {"<", 7},
                                             {">", 7},
                                             {"<=", 7},
                                             {">=", 7},
                                             {"<<", 8},
                                             {">>", 8},
                                             {"+", 9},
                                             {"-", 9},
                                             {"*", 10},
                                             {"/", 10},
                                             {"%", 10}}};

class Evaluator {
public:
    explicit Evaluator(const std::vector<PpToken>& tokens) : m_tokens(tokens) {}

    bool Run(long long& value, std::string& error)
    {
        if (!Conditional(value)) {
            error = m_error.empty() ? "malformed #if expression" : m_error;
            return false;
        }
        // A complete expression may still leave tokens behind: "1 2" stops after the 1 and is
        // refused here, naming the '2'. value has been written by then, so it counts only when the
        // result is true.
        if (m_at != m_tokens.size()) {
            error = "unexpected '" + m_tokens[m_at].text + "' in #if expression";
            return false;
        }
        return true;
    }

private:
    bool Is(const char* op) const { return m_at < m_tokens.size() && m_tokens[m_at].Is(op); }

    bool Conditional(long long& value)
    {
        if (!BinaryFrom(1, value)) return false;
        if (!Is("?")) return true;
        ++m_at;
        long long a = 0, b = 0;
        // Both arms go through Conditional, which makes ?: group to the right: 0 ? 1 : 0 ? 2 : 3
        // reads as 0 ? 1 : (0 ? 2 : 3) and gives 3.
        if (!Conditional(a) || !Is(":")) return false;
        ++m_at;
        if (!Conditional(b)) return false;
        value = value ? a : b;
        return true;
    }

    const Binary* CurrentBinary() const
    {
        for (const Binary& b : kBinary)
            if (Is(b.op)) return &b;
        return nullptr;
    }

    // Precedence climbing over the binary operators.
    bool BinaryFrom(int precedence, long long& value)
    {
        if (!Unary(value)) return false;
        for (const Binary* op = CurrentBinary(); op && op->precedence >= precedence; op = CurrentBinary()) {
            ++m_at;
            long long right = 0;
            // One level more for the right side makes equal operators group to the left: in 10 - 4
            // - 3 the inner call starts at 10 and leaves the second '-' (9) to this loop, giving 6
            // - 3 = 3. In 1 + 2 * 3 the inner call takes the '*' (10) itself, so 6 is added to 1.
            if (!BinaryFrom(op->precedence + 1, right)) return false;
            if (!Apply(op->op, value, right)) return false;
        }
        return true;
    }

    // Leaves the result in left. Sums, differences, products and left shifts are computed
    // unsigned, because signed overflow is undefined while unsigned arithmetic wraps.
    bool Apply(const std::string& op, long long& left, long long right)
    {
        if ((op == "/" || op == "%") && right == 0) {
            m_error = "division by zero in #if expression";
            return false;
        }
        // Shifting a 64-bit value by 64 or more is undefined in C++, so only the low six bits
        // count: 1 << 65 shifts by 1 and gives 2.
        const unsigned shift = static_cast<unsigned>(right) & 63;
        if (op == "||")
            left = left || right;
        else if (op == "&&")
            left = left && right;
        else if (op == "|")
            left |= right;
        else if (op == "^")
            left ^= right;
        else if (op == "&")
            left &= right;
        else if (op == "==")
            left = left == right;
        else if (op == "!=")
            left = left != right;
        else if (op == "<")
            left = left < right;
        else if (op == ">")
            left = left > right;
        else if (op == "<=")
            left = left <= right;
        else if (op == ">=")
            left = left >= right;
        else if (op == "<<")
            left = static_cast<long long>(static_cast<unsigned long long>(left) << shift);
        else if (op == ">>")
            left >>= shift;
        else if (op == "+")
            left = static_cast<long long>(static_cast<unsigned long long>(left) +
                                          static_cast<unsigned long long>(right));
        else if (op == "-")
            left = static_cast<long long>(static_cast<unsigned long long>(left) -
                                          static_cast<unsigned long long>(right));
        else if (op == "*")
            left = static_cast<long long>(static_cast<unsigned long long>(left) *
                                          static_cast<unsigned long long>(right));
        else if (right == -1)
            left = op == "/" ? -static_cast<long long>(static_cast<unsigned long long>(left)) : 0;
        else if (op == "/")
            left /= right;
        else
            left %= right;
        return true;
    }

    bool Unary(long long& value)
    {
        if (m_at >= m_tokens.size()) return false;
        // The destructor lowers the depth on every way out of Unary. A plain operand is a level
        // too, so a number in 255 parentheses still passes and one in 256 is refused.
        struct Nesting {
            explicit Nesting(int& depth) : m_depth(++depth) {}
            ~Nesting() { --m_depth; }
            int& m_depth;
        } nesting(m_nesting);
        if (m_nesting > kMaxNesting) {
            m_error = "#if expression nests too deep";
            return false;
        }
        const PpToken& token = m_tokens[m_at];
        if (token.Is("+") || token.Is("-") || token.Is("!") || token.Is("~")) {
            ++m_at;
            if (!Unary(value)) return false;
            if (token.Is("-")) value = static_cast<long long>(0ull - static_cast<unsigned long long>(value));
            if (token.Is("!")) value = !value;
            if (token.Is("~")) value = ~value;
            return true;
        }
        if (token.Is("(")) {
            ++m_at;
            if (!Conditional(value) || !Is(")")) return false;
            ++m_at;
            return true;
        }
        // The token is consumed before its kind is judged. "--" arrives as one token and is no
        // operand, so --1 is malformed while - -1 gives 1.
        ++m_at;
        if (token.kind == PpToken::Kind::Identifier) {
            value = token.text == "true" ? 1 : 0;
            return true;
        }
        return token.kind == PpToken::Kind::Number && Number(token.text, value);
    }

    bool Number(const std::string& text, long long& value)
    {
        char* end = nullptr;
        // Base 0 lets the prefix choose: 0x10 is 16, 010 is 8. Only u and l suffixes may remain
        // after the digits, so 1.5, 08 and 0xE+1 (one token to the lexer) are refused.
        value = static_cast<long long>(std::strtoull(text.c_str(), &end, 0));
        while (end && (*end == 'u' || *end == 'U' || *end == 'l' || *end == 'L'))
            ++end;
        if (end && *end == '\0') return true;
        m_error = "'" + text + "' is no integer";
        return false;
    }

    const std::vector<PpToken>& m_tokens;
    static constexpr int kMaxNesting = 256;
    size_t m_at = 0;
    int m_nesting = 0;
    std::string m_error;
};

} // namespace

bool EvaluatePreprocessorExpression(const std::vector<PpToken>& tokens, long long& value, std::string& error)
{
    return Evaluator(tokens).Run(value, error);
}

} // namespace pallomir::fx
