/*
 * Turns effect source into one text with comments, conditionals, macros and includes resolved, and
 * records for every output line the file and line it came from. The caller's macros are defined
 * first, then File reads the outermost source one logical line at a time and hands it to
 * Directive, Code or, in a skipped block, Pad. An include runs File again on the named file, so
 * macros, the once list and the output are shared by all files, while open conditionals and line
 * numbering belong to each file's Input. Apart from include directives, each physical line read
 * yields one output line. The first error ends the run.
 */
#include "platform/fx/EffectPreprocessor.h"

#include "platform/fx/MacroTable.h"
#include "platform/fx/PreprocessorExpression.h"

#include <cctype>
#include <set>

namespace pallomir::fx {
namespace {

constexpr int kMaxIncludeDepth = 16;
// 64 MiB, tested after each logical line, so the text can pass it by what one line adds.
constexpr size_t kMaxOutputBytes = 64u << 20;

// The file as lines: CR LF and lone CR end lines like LF, and each comment becomes one
// space, keeping the line breaks inside it. False with the line of a comment left open.
bool SplitLines(const std::string& source, std::vector<std::string>& lines, unsigned& openComment)
{
    enum class State { Code, String, LineComment, BlockComment } state = State::Code;
    std::string line;
    unsigned commentLine = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (c == '\r') {
            if (i + 1 < source.size() && source[i + 1] == '\n') ++i;
            c = '\n';
        }
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            // A line break ends a string or a line comment; only a block comment carries on to the
            // next line.
            if (state != State::BlockComment) state = State::Code;
            continue;
        }
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        switch (state) {
        case State::Code:
            if (c == '/' && next == '/') {
                state = State::LineComment;
                line += ' ';
            } else if (c == '/' && next == '*') {
                state = State::BlockComment;
                // Finished lines plus one is the one-based number of the current line; File
                // subtracts one to get an index again.
                commentLine = static_cast<unsigned>(lines.size() + 1);
                line += ' ';
                ++i;
            } else {
                if (c == '"') state = State::String;
                line += c;
            }
            break;
        case State::String:
            line += c;
            // The character after a backslash is copied unseen, so \" does not end the string. A
            // line break is left for the loop, which must still split there.
            if (c == '\\' && next != '\0' && next != '\n' && next != '\r')
                line += source[++i];
            else if (c == '"')
                state = State::Code;
            break;
        case State::LineComment:
            break;
        case State::BlockComment:
            if (c == '*' && next == '/') {
                state = State::Code;
                ++i;
            }
            break;
        }
    }
    if (state == State::BlockComment) {
        openComment = commentLine;
        return false;
    }
    // The last line is kept even when empty: "a\n" gives "a" and "", and an empty source gives one
    // empty line.
    lines.push_back(std::move(line));
    return true;
}

// Runs after comments have become spaces, so a directive may also follow a block comment on its
// line.
bool IsDirective(const std::string& line)
{
    for (const char c : line) {
        if (c == '#') return true;
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return false;
}

// Holds what lasts for a whole run. The opener and the output are kept by reference and must
// outlive it.
class Preprocessor {
public:
    Preprocessor(const EffectIncludeOpener& open, PreprocessedEffect& out) : m_open(open), m_out(out) {}

    bool Define(const EffectMacro& macro, std::string& error)
    {
        // Joins name and definition into what would follow #define in a file, so both kinds of
        // macro go through the same path.
        if (m_macros.Define(LexPreprocessorLine(macro.name + " " + macro.definition), error)) return true;
        error = "macro '" + macro.name + "': " + error;
        return false;
    }

    bool File(const std::string& source, const std::string& name, int depth, std::string& error);

private:
    // One open #if. At most one of its branches is active, and none while the block around it is
    // skipped; taken records that a branch has been chosen, which shuts out the later ones.
    struct Conditional {
        bool parentActive = true;
        bool active = true;
        bool taken = false;
        bool sawElse = false;
        size_t line = 0; // physical line index of its #if
    };
    // The reading state of one file. Since the conditionals are kept here, an #if must be closed
    // in the file that opened it. The index next is that of the first physical line not yet read.
    struct Input {
        unsigned file = 0;
        std::string name;
        std::vector<std::string> lines;
        size_t next = 0;
        long long lineOffset = 0; // moved by #line
        std::vector<Conditional> conditions;
        bool Active() const { return conditions.empty() || conditions.back().active; }
        unsigned Line(size_t index) const
        {
            return static_cast<unsigned>(static_cast<long long>(index) + 1 + lineOffset);
        }
    };

    std::string Where(const Input& in, size_t index) const
    {
        const std::string line = std::to_string(in.Line(index));
        return in.name.empty() ? "line " + line : in.name + ":" + line;
    }

    // The next line, joined with those that follow while it ends with a backslash.
    static std::string LogicalLine(Input& in)
    {
        // Needs an unread line. Blanks after the backslash are allowed, which also covers a
        // comment there, since it has become a space. On the file's last line a backslash stays in
        // the text.
        std::string text = in.lines[in.next++];
        for (;;) {
            size_t end = text.size();
            while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t'))
                --end;
            if (end == 0 || text[end - 1] != '\\' || in.next >= in.lines.size()) return text;
            text.resize(end - 1);
            text += in.lines[in.next++];
        }
    }

    // Text and map grow together, one map entry for each line break, so that output line numbers
    // can be looked up in the map.
    void Emit(const Input& in, const std::string& text, size_t index)
    {
        m_out.text += text;
        m_out.text += '\n';
        m_out.map.AddLine(in.file, in.Line(index));
    }

    // Empty lines stand for physical lines that give no text of their own, which keeps later lines
    // at their places.
    void Pad(const Input& in, size_t first, size_t count)
    {
        for (size_t k = 0; k < count; ++k)
            Emit(in, std::string(), first + k);
    }

    bool Code(Input& in, const std::string& text, size_t first, std::string& error);
    bool Directive(Input& in, const std::string& text, size_t first, int depth, std::string& error);
    bool Conditional(Input& in, const std::string& keyword, const std::vector<PpToken>& rest, size_t first,
                     std::string& error);
    bool Condition(Input& in, const std::string& keyword, const std::vector<PpToken>& rest, size_t first,
                   bool& value, std::string& error);
    bool Include(Input& in, const std::string& text, size_t first, int depth, std::string& error);
    bool Line(Input& in, const std::vector<PpToken>& rest, size_t first, std::string& error);

    const EffectIncludeOpener& m_open;
    PreprocessedEffect& m_out;
    MacroTable m_macros;
    std::set<std::string> m_once;
};

bool Preprocessor::File(const std::string& source, const std::string& name, int depth, std::string& error)
{
    Input in;
    in.name = name;
    in.file = m_out.map.AddFile(name);
    unsigned open = 0;
    if (!SplitLines(source, in.lines, open)) {
        error = Where(in, open - 1) + ": comment is not closed";
        return false;
    }
    while (in.next < in.lines.size()) {
        // Kept before reading moves next on: in.next - first is then the number of physical lines
        // used, and first is the line that errors name.
        const size_t first = in.next;
        const std::string text = LogicalLine(in);
        bool ok = true;
        // Directives are looked at even in a skipped block, because its #else or #endif has to be
        // found.
        if (IsDirective(text))
            ok = Directive(in, text, first, depth, error);
        else if (!in.Active())
            Pad(in, first, in.next - first);
        else
            ok = Code(in, text, first, error);
        if (!ok) return false;
        if (m_out.text.size() > kMaxOutputBytes) {
            error = Where(in, first) + ": the preprocessed effect grows too large";
            return false;
        }
    }
    // Names the innermost #if still open.
    if (!in.conditions.empty()) {
        error = Where(in, in.conditions.back().line) + ": #if without #endif";
        return false;
    }
    return true;
}

bool Preprocessor::Code(Input& in, const std::string& text, size_t first, std::string& error)
{
    const std::vector<PpToken> tokens = LexPreprocessorLine(text);
    // A line without macros goes out exactly as written; only expanded lines are rebuilt from
    // tokens.
    if (!m_macros.AnyMacroIn(tokens)) {
        Emit(in, text, first);
        Pad(in, first + 1, in.next - first - 1);
        return true;
    }
    m_macros.SetPlace(in.Line(first), in.name);
    // A macro's arguments may continue on the lines that follow, up to a directive.
    const MacroTable::MoreTokens more = [&in](std::deque<PpToken>& more) {
        // Reading here moves in.next, so the Pad after the expansion also covers these lines. A
        // call that starts at index 4 and ends at index 6 leaves next at 7: one line is emitted
        // for 4 and two empty ones for 5 and 6.
        while (in.next < in.lines.size() && !IsDirective(in.lines[in.next])) {
            std::vector<PpToken> lexed = LexPreprocessorLine(LogicalLine(in));
            if (lexed.empty()) continue;
            // The line break counts as a space between the tokens on either side of it.
            lexed.front().spaceBefore = true;
            more.insert(more.end(), lexed.begin(), lexed.end());
            return true;
        }
        return false;
    };
    std::vector<PpToken> expanded;
    if (!m_macros.Expand(std::deque<PpToken>(tokens.begin(), tokens.end()), expanded, more, error)) {
        error = Where(in, first) + ": " + error;
        return false;
    }
    Emit(in, JoinPpTokens(expanded), first);
    Pad(in, first + 1, in.next - first - 1);
    return true;
}

bool Preprocessor::Directive(Input& in, const std::string& text, size_t first, int depth, std::string& error)
{
    const std::string body = text.substr(text.find('#') + 1);
    std::vector<PpToken> tokens = LexPreprocessorLine(body);
    const size_t count = in.next - first;
    const std::string keyword = tokens.empty() ? std::string() : tokens[0].text;
    // A lone # has no tokens, and stepping past the beginning would then be invalid.
    const std::vector<PpToken> rest(tokens.empty() ? tokens.end() : tokens.begin() + 1, tokens.end());
    // Handled before the test for a skipped block, so that nested #if and #endif stay paired
    // there.
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef" || keyword == "elif" ||
        keyword == "else" || keyword == "endif") {
        if (!Conditional(in, keyword, rest, first, error)) return false;
        Pad(in, first, count);
        return true;
    }
    // In a skipped block even #error and unknown directives do nothing. A lone # is accepted
    // anywhere.
    if (!in.Active() || keyword.empty()) {
        Pad(in, first, count);
        return true;
    }
    // No padding here: the lines of the included file take the directive's place in the output.
    if (keyword == "include") return Include(in, body, first, depth, error);
    if (keyword == "define" || keyword == "undef") {
        if (keyword == "define" && !m_macros.Define(rest, error)) {
            error = Where(in, first) + ": " + error;
            return false;
        }
        if (keyword == "undef" && !rest.empty()) m_macros.Undefine(rest[0].text);
        Pad(in, first, count);
        return true;
    }
    if (keyword == "pragma") {
        // Stored under the name the file was included by, so the same file reached by another
        // spelling is read again.
        if (!rest.empty() && rest[0].text == "once") m_once.insert(in.name);
        // The compiler honours the matrix packing; other pragmas are of no use to it.
        if (!rest.empty() && rest[0].text == "pack_matrix") {
            Emit(in, "#" + body, first);
            Pad(in, first + 1, count - 1);
        } else {
            Pad(in, first, count);
        }
        return true;
    }
    if (keyword == "line") return Line(in, rest, first, error);
    if (keyword == "error") {
        error = Where(in, first) + ": #error " + JoinPpTokens(rest);
        return false;
    }
    error = Where(in, first) + ": unknown directive '#" + keyword + "'";
    return false;
}

bool Preprocessor::Conditional(Input& in, const std::string& keyword, const std::vector<PpToken>& rest,
                               size_t first, std::string& error)
{
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef") {
        // The word struct is required, because the method of the same name hides the type here.
        struct Conditional c;
        c.parentActive = in.Active();
        c.line = first;
        bool value = false;
        // Inside a skipped block the condition is not evaluated, so errors in it do not count, but
        // the entry is still pushed for its #endif to remove.
        if (c.parentActive && !Condition(in, keyword, rest, first, value, error)) return false;
        c.active = c.parentActive && value;
        c.taken = c.active;
        in.conditions.push_back(c);
        return true;
    }
    if (in.conditions.empty()) {
        error = Where(in, first) + ": #" + keyword + " without #if";
        return false;
    }
    struct Conditional& c = in.conditions.back();
    if (keyword == "endif") {
        in.conditions.pop_back();
        return true;
    }
    if (c.sawElse) {
        error = Where(in, first) + ": #" + keyword + " after #else";
        return false;
    }
    if (keyword == "else") {
        c.sawElse = true;
        c.active = c.parentActive && !c.taken;
        c.taken = true;
        return true;
    }
    bool value = false; // #elif
    // Evaluated only while no branch has been chosen. With #if 0, #elif 1, #elif 1, #else, the
    // second test sets taken, the third is not evaluated and #else stays inactive.
    if (c.parentActive && !c.taken && !Condition(in, keyword, rest, first, value, error)) return false;
    c.active = c.parentActive && !c.taken && value;
    c.taken = c.taken || c.active;
    return true;
}

bool Preprocessor::Condition(Input& in, const std::string& keyword, const std::vector<PpToken>& rest,
                             size_t first, bool& value, std::string& error)
{
    if (keyword == "ifdef" || keyword == "ifndef") {
        if (rest.empty() || rest[0].kind != PpToken::Kind::Identifier) {
            error = Where(in, first) + ": #" + keyword + " needs a name";
            return false;
        }
        // The comparison flips the answer for #ifndef: an undefined name gives false == false,
        // which is true.
        value = m_macros.IsDefined(rest[0].text) == (keyword == "ifdef");
        return true;
    }
    // `defined X` and `defined(X)` are answered before macros expand.
    std::vector<PpToken> replaced;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i].text != "defined") {
            replaced.push_back(rest[i]);
            continue;
        }
        const bool parenthesised = i + 1 < rest.size() && rest[i + 1].Is("(");
        const size_t at = i + (parenthesised ? 2 : 1);
        if (at >= rest.size() || rest[at].kind != PpToken::Kind::Identifier ||
            (parenthesised && (at + 1 >= rest.size() || !rest[at + 1].Is(")")))) {
            error = Where(in, first) + ": 'defined' needs a name";
            return false;
        }
        PpToken number;
        number.kind = PpToken::Kind::Number;
        number.text = m_macros.IsDefined(rest[at].text) ? "1" : "0";
        replaced.push_back(number);
        // Moves to the last token of the form, and the loop steps past it: from i = 0, "defined X"
        // ends at 1 and "defined ( X )" at 3.
        i = at + (parenthesised ? 1 : 0);
    }
    m_macros.SetPlace(in.Line(first), in.name);
    std::vector<PpToken> expanded;
    long long result = 0;
    if (replaced.empty()) error = "#" + keyword + " needs an expression";
    // The steps run in order and stop at the first that fails, with its reason already in error.
    // No source of further tokens is passed, so a macro call in a condition must end on the
    // logical line.
    if (replaced.empty() ||
        !m_macros.Expand(std::deque<PpToken>(replaced.begin(), replaced.end()), expanded, nullptr, error) ||
        !EvaluatePreprocessorExpression(expanded, result, error)) {
        error = Where(in, first) + ": " + error;
        return false;
    }
    value = result != 0;
    return true;
}

bool Preprocessor::Include(Input& in, const std::string& body, size_t first, int depth, std::string& error)
{
    // Cut from the raw text, not from tokens, so that the file name keeps its exact characters.
    std::string spec = body.substr(body.find("include") + 7);
    const size_t start = spec.find_first_not_of(" \t");
    spec = start == std::string::npos ? std::string() : spec.substr(start);
    if (!spec.empty() && spec[0] != '"' && spec[0] != '<') {
        // `#include NAME` with a macro that gives the quoted name.
        std::vector<PpToken> expanded;
        const std::vector<PpToken> tokens = LexPreprocessorLine(spec);
        // If the expansion fails, spec stays unquoted and the check below reports it with its own
        // message.
        if (m_macros.Expand(std::deque<PpToken>(tokens.begin(), tokens.end()), expanded, nullptr, error))
            spec = JoinPpTokens(expanded);
    }
    const char close = !spec.empty() && spec[0] == '<' ? '>' : '"';
    // The search starts after the opening quote: for "a.fx" in quotes, end is 5 and the name is
    // the four characters from 1.
    const size_t end = spec.size() > 1 ? spec.find(close, 1) : std::string::npos;
    if (spec.empty() || (spec[0] != '"' && spec[0] != '<') || end == std::string::npos) {
        error = Where(in, first) + ": #include needs a file name in \"\" or <>";
        return false;
    }
    const std::string name = spec.substr(1, end - 1);
    // A file marked once adds nothing, not even an empty line for the directive.
    if (m_once.count(name)) return true;
    if (depth >= kMaxIncludeDepth) {
        error = Where(in, first) + ": includes nest too deep at \"" + name + "\"";
        return false;
    }
    std::string bytes;
    if (!m_open || !m_open(name, bytes)) {
        error = Where(in, first) + ": cannot open include file \"" + name + "\"";
        return false;
    }
    // The included file gets its own Input, so the includer goes on afterwards with its line
    // numbers and conditionals unchanged.
    return File(bytes, name, depth + 1, error);
}

bool Preprocessor::Line(Input& in, const std::vector<PpToken>& rest, size_t first, std::string& error)
{
    char* end = nullptr;
    const unsigned long line = rest.empty() ? 0 : std::strtoul(rest[0].text.c_str(), &end, 10);
    // Digits must make up the whole token: parsing that stops before its end, as with 12ab, is
    // refused.
    if (rest.empty() || rest[0].kind != PpToken::Kind::Number || !end || *end != '\0') {
        error = Where(in, first) + ": #line needs a line number";
        return false;
    }
    // Padded before the offset changes, so the directive's own lines keep their old numbers.
    Pad(in, first, in.next - first);
    // The line after the directive is the one numbered.
    in.lineOffset = static_cast<long long>(line) - static_cast<long long>(in.next) - 1;
    if (rest.size() > 1 && rest[1].kind == PpToken::Kind::String && rest[1].text.size() >= 2) {
        // Drops the quotes. Later errors and map entries of this file use the new name.
        in.name = rest[1].text.substr(1, rest[1].text.size() - 2);
        in.file = m_out.map.AddFile(in.name);
    }
    return true;
}

} // namespace

bool PreprocessEffect(const std::string& source, const std::string& fileName, const EffectIncludeOpener& open,
                      const std::vector<EffectMacro>& macros, PreprocessedEffect& out, std::string& error)
{
    // Clears the results of an earlier run. After a failure, out holds what was produced up to the
    // error.
    out = PreprocessedEffect();
    Preprocessor preprocessor(open, out);
    for (const EffectMacro& macro : macros)
        if (!preprocessor.Define(macro, error)) return false;
    return preprocessor.File(source, fileName, 0, error);
}

} // namespace pallomir::fx
