/*
 * Stores preprocessor macros and rewrites token lists by replacing the macro names in them. Define
 * turns a directive's tokens into a Macro; Expand takes tokens off the front of a queue, reads a
 * call's arguments from it, has Substitute build the replacement and puts that back in front to be
 * scanned again. Substitute in turn calls Expand on arguments, so the two are mutually recursive
 * and share one token budget. Recursion ends because tokens carry the ids of macros that may no
 * longer expand them. SetPlace has to come before expanding a line, since __LINE__ and __FILE__
 * report the place it stored.
 */
#include "platform/fx/MacroTable.h"

#include <algorithm>

namespace pallomir::fx {
namespace {

// A file that expands a few tokens into millions (macros doubling each other) is refused.
constexpr size_t kMaxProducedTokens = 1u << 18;

// The binary search needs `hidden` in ascending order, which AddHidden and Intersection both
// preserve; append to such a list in no other way.
bool Hides(const std::vector<int>& hidden, int id)
{
    return std::binary_search(hidden.begin(), hidden.end(), id);
}

void AddHidden(std::vector<int>& hidden, int id)
{
    const auto at = std::lower_bound(hidden.begin(), hidden.end(), id);
    if (at == hidden.end() || *at != id) hidden.insert(at, id);
}

std::vector<int> Intersection(const std::vector<int>& a, const std::vector<int>& b)
{
    std::vector<int> both;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

// Quotes and backslashes get a backslash, so the argument "a" becomes "\"a\"". An empty argument
// gives an empty string literal, not an empty list.
PpToken Stringized(const std::vector<PpToken>& argument, bool spaceBefore)
{
    PpToken token;
    token.kind = PpToken::Kind::String;
    token.spaceBefore = spaceBefore;
    token.text = "\"";
    for (const char c : JoinPpTokens(argument)) {
        if (c == '"' || c == '\\') token.text += '\\';
        token.text += c;
    }
    token.text += '"';
    return token;
}

// `left ## right`: the two texts lexed again as one.
void Paste(std::vector<PpToken>& out, std::vector<PpToken> right)
{
    // An empty right side leaves the left one as it is.
    if (right.empty()) return;
    if (out.empty()) {
        out.insert(out.end(), right.begin(), right.end());
        return;
    }
    const bool space = out.back().spaceBefore;
    // Only the two tokens that meet are joined: `x` and `1 + 2` give `x1 + 2`. Lexing again may
    // yield several tokens when the joined text is not a single one.
    std::vector<PpToken> pasted = LexPreprocessorLine(out.back().text + right.front().text);
    out.pop_back();
    if (!pasted.empty()) pasted.front().spaceBefore = space;
    out.insert(out.end(), pasted.begin(), pasted.end());
    out.insert(out.end(), right.begin() + 1, right.end());
}

} // namespace

int MacroTable::Id(const std::string& name)
{
    const auto found = m_ids.find(name);
    if (found != m_ids.end()) return found->second;
    // The next free number, unique as long as no entry leaves m_ids. A redefined macro keeps its
    // id, so hidden lists made earlier still refer to it.
    const int id = static_cast<int>(m_ids.size());
    m_ids[name] = id;
    return id;
}

// `tokens` starts at the macro's name. The macro is stored only in the last step, so a malformed
// directive leaves an earlier definition in force, while a valid one replaces it without
// complaint.
bool MacroTable::Define(const std::vector<PpToken>& tokens, std::string& error)
{
    if (tokens.empty() || tokens[0].kind != PpToken::Kind::Identifier) {
        error = "#define needs a macro name";
        return false;
    }
    Macro macro;
    macro.name = tokens[0].text;
    macro.id = Id(macro.name);
    size_t i = 1;
    // Spacing decides the kind: `F(x)` declares a parameter, while `F (x)` is a plain macro whose
    // body is `(x)`.
    if (i < tokens.size() && tokens[i].Is("(") && !tokens[i].spaceBefore) {
        macro.function = true;
        ++i;
        for (bool closed = false; !closed;) {
            // Accepts `F()`. The test for no parameters so far keeps `F(a,)` an error.
            if (i < tokens.size() && tokens[i].Is(")") && macro.parameters.empty()) {
                ++i;
                break;
            }
            if (i + 2 < tokens.size() && tokens[i].Is(".") && tokens[i + 1].Is(".") &&
                tokens[i + 2].Is(".")) {
                macro.variadic = true;
                macro.parameters.push_back("__VA_ARGS__");
                i += 3;
            } else if (i < tokens.size() && tokens[i].kind == PpToken::Kind::Identifier && !macro.variadic) {
                macro.parameters.push_back(tokens[i++].text);
            } else {
                error = "bad parameter list of macro '" + tokens[0].text + "'";
                return false;
            }
            // After `...` no comma is accepted, so the variadic parameter is always the last one;
            // Argument relies on that.
            if (i < tokens.size() && tokens[i].Is(",") && !macro.variadic) {
                ++i;
            } else if (i < tokens.size() && tokens[i].Is(")")) {
                ++i;
                closed = true;
            } else {
                error = "bad parameter list of macro '" + tokens[0].text + "'";
                return false;
            }
        }
    }
    macro.body.assign(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.end());
    if (!macro.body.empty()) macro.body.front().spaceBefore = false;
    m_macros[tokens[0].text] = std::move(macro);
    return true;
}

bool MacroTable::IsDefined(const std::string& name) const
{
    return m_macros.count(name) != 0 || name == "__LINE__" || name == "__FILE__";
}

// True also for a function macro's name without a parenthesis after it, so a hit does not promise
// that Expand will change anything.
bool MacroTable::AnyMacroIn(const std::vector<PpToken>& tokens) const
{
    for (const PpToken& token : tokens)
        if (token.kind == PpToken::Kind::Identifier && IsDefined(token.text)) return true;
    return false;
}

void MacroTable::SetPlace(unsigned line, const std::string& file)
{
    m_line = line;
    m_file = file;
}

bool MacroTable::Builtin(const PpToken& token, std::vector<PpToken>& out) const
{
    // A definition made by the program takes precedence over the built-in one.
    if (m_macros.count(token.text)) return false;
    PpToken value = token;
    if (token.text == "__LINE__") {
        value.kind = PpToken::Kind::Number;
        value.text = std::to_string(m_line);
    } else if (token.text == "__FILE__") {
        value = Stringized({}, token.spaceBefore);
        value.text = "\"" + m_file + "\"";
    } else {
        return false;
    }
    out.push_back(std::move(value));
    return true;
}

// Appends to `out`, which holds a partial result after a failure. `more` adds further tokens to
// the queue when a call runs past its end; a null one means the queue is all there is.
bool MacroTable::Expand(std::deque<PpToken> in, std::vector<PpToken>& out, const MoreTokens& more,
                        std::string& error)
{
    // The budget counts what one line of the file expands to, arguments included.
    struct Depth {
        explicit Depth(MacroTable& table) : m_table(table)
        {
            // Only the outermost call resets the count; nested calls for arguments add to the same
            // total.
            if (m_table.m_depth++ == 0) m_table.m_produced = 0;
        }
        ~Depth() { --m_table.m_depth; }
        MacroTable& m_table;
    } depth(*this);
    while (!in.empty()) {
        PpToken token = std::move(in.front());
        in.pop_front();
        if (token.kind == PpToken::Kind::Identifier && Builtin(token, out)) continue;
        const auto found = m_macros.find(token.text);
        if (token.kind != PpToken::Kind::Identifier || found == m_macros.end() ||
            Hides(token.hidden, found->second.id)) {
            out.push_back(std::move(token));
            continue;
        }
        const Macro macro = found->second; // a copy: expanding arguments must not see it change
        Arguments arguments;
        std::vector<int> hidden = token.hidden;
        if (macro.function) {
            // The parenthesis may come in the next batch of tokens. If something else comes, the
            // name is output as plain text and the fetched tokens stay queued for this loop.
            if (in.empty() && more) more(in);
            if (in.empty() || !in.front().Is("(")) {
                out.push_back(std::move(token));
                continue;
            }
            PpToken close;
            if (!ReadArguments(in, more, macro, arguments, close, error)) return false;
            // A macro stays hidden only if both the name and the closing parenthesis came out of
            // it. With {1, 2} on the name, {2} on the parenthesis and 3 as this macro's id, the
            // result is {2, 3}.
            hidden = Intersection(token.hidden, close.hidden);
        }
        AddHidden(hidden, macro.id);
        std::vector<PpToken> replacement;
        if (!Substitute(macro, arguments, hidden, replacement, error)) return false;
        if (!replacement.empty()) replacement.front().spaceBefore = token.spaceBefore;
        // The extra 1 makes empty replacements count too. With macros whose body names the next
        // one twice, sixteen levels cost 3 * 65535 = 196605 and pass; a seventeenth brings 393213,
        // above the limit of 262144.
        m_produced += replacement.size() + 1;
        if (m_produced > kMaxProducedTokens) {
            error = "the expansion of macro '" + token.text + "' is too large";
            return false;
        }
        // Back in front of the remaining input, so a replacement ending in a function macro's name
        // can take its arguments from what follows: with `#define g f`, `g(2)` becomes a call of
        // f.
        in.insert(in.begin(), replacement.begin(), replacement.end());
    }
    return true;
}

// The caller has checked that the queue starts with `(`. Arguments are collected unexpanded, and
// `close` returns the final parenthesis for its hidden list. Commas inside nested parentheses do
// not separate, so `F((a, b), c)` has two arguments.
bool MacroTable::ReadArguments(std::deque<PpToken>& in, const MoreTokens& more, const Macro& macro,
                               Arguments& arguments, PpToken& close, std::string& error) const
{
    in.pop_front(); // '('
    arguments.assign(1, {});
    int depth = 1;
    for (;;) {
        // The last test matters when `more` reports success but adds nothing: front() on an empty
        // queue would be undefined.
        if (in.empty() && !(more && more(in) && !in.empty())) {
            error = "the arguments of macro '" + macro.name + "' are not closed";
            return false;
        }
        PpToken token = std::move(in.front());
        in.pop_front();
        if (token.Is("(")) ++depth;
        if (token.Is(")") && --depth == 0) {
            close = std::move(token);
            break;
        }
        if (token.Is(",") && depth == 1) {
            arguments.emplace_back();
            continue;
        }
        arguments.back().push_back(std::move(token));
    }
    const size_t named = macro.parameters.size() - (macro.variadic ? 1 : 0);
    // The list starts with one empty argument, so `F()` and a call with one empty argument look
    // alike; the parameter count decides which is meant.
    const bool none = arguments.size() == 1 && arguments[0].empty();
    const bool fits = macro.variadic
                          ? arguments.size() >= named || (named == 0)
                          : arguments.size() == macro.parameters.size() || (macro.parameters.empty() && none);
    if (!fits) {
        error = "macro '" + macro.name + "' takes " + std::to_string(macro.parameters.size()) +
                " argument(s), " + std::to_string(none ? 0 : arguments.size()) + " given";
        return false;
    }
    return true;
}

// The parameter's index, or -1. Plain macros have none, so `#` in their bodies stays an ordinary
// token.
int MacroTable::Parameter(const Macro& macro, const PpToken& token) const
{
    if (!macro.function || token.kind != PpToken::Kind::Identifier) return -1;
    const auto found = std::find(macro.parameters.begin(), macro.parameters.end(), token.text);
    return found == macro.parameters.end() ? -1 : static_cast<int>(found - macro.parameters.begin());
}

std::vector<PpToken> MacroTable::Argument(const Macro& macro, const Arguments& arguments, int index) const
{
    const size_t i = static_cast<size_t>(index);
    // With parameters `f, ...`, the call `V(x, a, b)` gives `a , b` for index 1, and `V(x)` gives
    // nothing.
    if (!(macro.variadic && i + 1 == macro.parameters.size()))
        return i < arguments.size() ? arguments[i] : std::vector<PpToken>();
    std::vector<PpToken> rest; // __VA_ARGS__: the remaining arguments with their commas
    for (size_t k = i; k < arguments.size(); ++k) {
        if (k > i) {
            PpToken comma;
            comma.text = ",";
            rest.push_back(comma);
        }
        rest.insert(rest.end(), arguments[k].begin(), arguments[k].end());
    }
    return rest;
}

// `out` must be empty on entry: Paste joins onto its last token and the loop at the end marks
// everything in it.
bool MacroTable::Substitute(const Macro& macro, const Arguments& arguments, const std::vector<int>& hidden,
                            std::vector<PpToken>& out, std::string& error)
{
    const std::vector<PpToken>& body = macro.body;
    for (size_t i = 0; i < body.size(); ++i) {
        const PpToken& token = body[i];
        const bool last = i + 1 == body.size();
        // The argument is used as written: if N is defined as 4, `#x` for the argument N gives
        // "N", not "4".
        if (macro.function && token.Is("#") && !last && Parameter(macro, body[i + 1]) >= 0) {
            out.push_back(
                Stringized(Argument(macro, arguments, Parameter(macro, body[++i])), token.spaceBefore));
            continue;
        }
        // The left operand is already the end of `out`, so `a ## b ## c` joins from left to right.
        if (token.Is("##") && !last) {
            const PpToken& next = body[++i];
            const int p = Parameter(macro, next);
            Paste(out, p >= 0 ? Argument(macro, arguments, p) : std::vector<PpToken>{next});
            continue;
        }
        const int p = Parameter(macro, token);
        if (p < 0) {
            out.push_back(token);
            continue;
        }
        std::vector<PpToken> argument = Argument(macro, arguments, p);
        // Operands of `##` stay unexpanded; elsewhere the argument is expanded first. The null
        // `more` keeps a function macro's name at the argument's end from taking tokens outside
        // it.
        if (last || !body[i + 1].Is("##")) {
            std::vector<PpToken> expanded;
            if (!Expand(std::deque<PpToken>(argument.begin(), argument.end()), expanded, nullptr, error))
                return false;
            argument = std::move(expanded);
        }
        if (!argument.empty()) argument.front().spaceBefore = token.spaceBefore;
        out.insert(out.end(), argument.begin(), argument.end());
    }
    // Tokens from arguments are marked too. With `#define a a b`, the new `a` carries its own id,
    // so the rescan outputs it instead of looping.
    for (PpToken& token : out)
        for (const int id : hidden)
            AddHidden(token.hidden, id);
    return true;
}

} // namespace pallomir::fx
