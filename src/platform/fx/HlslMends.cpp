/*
 * Rewrites HLSL text, replacing constructs the shader compiler refuses with others that do the
 * same work. MendHlsl runs a fixed series of passes over one Mender; each pass that has work
 * tokenises the current text afresh, collects edits by offset and applies them together at its
 * end, so it sees the results of the passes before it. Passes that put in calls to helper
 * functions note which ones, and Result turns those notes into a preamble. ComposeHlsl then joins
 * preamble, mended body and any appended code.
 */
#include "platform/fx/HlslMends.h"

#include "platform/fx/EffectTokenizer.h"
#include "platform/fx/EffectValueType.h"
#include "platform/fx/HlslFunctions.h"
#include "platform/fx/HlslHelpers.h"
#include "platform/fx/SourceEdits.h"

#include <map>
#include <set>

namespace pallomir::fx {
namespace {

// Caps the overloads made for one function. Two out float parameters need 4 * 4 - 1 = 15, which
// fits; three would need 63 and stop at 16.
constexpr size_t kMaxOverloads = 16;
const char* const kSwizzle = "xyzw";

// Tokens of the text being mended, with the questions the mends ask of them.
class Source {
public:
    // Keeps a reference to text, so the string must outlive this object and stay unchanged while
    // its offsets are in use; the passes assign m_text only after their last question.
    explicit Source(const std::string& text) : m_text(text)
    {
        std::string error;
        TokeniseEffect(text, m_tokens, error);
        m_functions = FindHlslFunctions(text, m_tokens);
    }

    size_t Size() const { return m_tokens.size(); }
    const EffectToken& operator[](size_t k) const { return m_tokens[k]; }
    const std::vector<HlslFunction>& Functions() const { return m_functions; }
    bool Is(size_t k, const char* punctuation) const { return k < Size() && m_tokens[k].Is(punctuation); }
    bool IsWord(size_t k) const { return k < Size() && m_tokens[k].kind == EffectToken::Kind::Identifier; }
    // No space between token k and the next one: `+=`, `==`, `++`.
    bool Joined(size_t k) const { return k + 1 < Size() && m_tokens[k].end == m_tokens[k + 1].begin; }
    bool AfterDot(size_t k) const { return k > 0 && m_tokens[k - 1].Is("."); }

    // The partner of the bracket at `open`, Size() when it has none.
    size_t Close(size_t open) const
    {
        // Only these four brackets may stand at open; at() throws for anything else.
        static const std::map<std::string, std::string> partners = {
            {"(", ")"}, {"[", "]"}, {"{", "}"}, {"<", ">"}};
        const std::string& up = m_tokens[open].text;
        const std::string& down = partners.at(up);
        int depth = 0;
        for (size_t k = open; k < Size(); ++k) {
            if (m_tokens[k].Is(up.c_str())) ++depth;
            if (m_tokens[k].Is(down.c_str()) && --depth == 0) return k;
        }
        return Size();
    }

    size_t Open(size_t close, const char* up, const char* down) const
    {
        int depth = 0;
        for (size_t k = close + 1; k-- > 0;) {
            if (m_tokens[k].Is(down)) ++depth;
            if (m_tokens[k].Is(up) && --depth == 0) return k;
        }
        return Size();
    }

    std::string Text(size_t first, size_t last) const
    {
        if (first >= last || last > Size()) return {};
        return m_text.substr(m_tokens[first].begin, m_tokens[last - 1].end - m_tokens[first].begin);
    }

    // Covers the whole definition, signature included, whereas InBody accepts only what follows
    // the opening brace.
    const HlslFunction* FunctionAt(size_t k) const
    {
        for (const HlslFunction& f : m_functions)
            if (m_tokens[k].begin >= f.begin && m_tokens[k].begin < f.end) return &f;
        return nullptr;
    }
    bool InBody(size_t k) const
    {
        const HlslFunction* f = FunctionAt(k);
        return f && m_tokens[k].begin > f->body;
    }

    // After the members and indices that follow token k: `a.b[2].c`.
    size_t PostfixEnd(size_t k) const
    {
        for (;;) {
            if (Is(k, ".") && IsWord(k + 1))
                k += 2;
            else if (Is(k, "["))
                k = Close(k) + 1;
            else
                return std::min(k, Size());
        }
    }

    // Whether the variable at token k is assigned to, or incremented, there.
    bool Written(size_t k) const
    {
        const size_t j = PostfixEnd(k + 1);
        // Operators arrive as single characters, so == is two = tokens with no gap and must not
        // count as a write.
        if (Is(j, "=")) return !(Is(j + 1, "=") && Joined(j));
        // The signs <, > and ! are left out because <=, >= and != only compare; the shifts <<= and
        // >>= are handled below.
        static const char* const kCompound[] = {"+", "-", "*", "/", "%", "&", "|", "^"};
        for (const char* op : kCompound)
            if (Is(j, op) && Is(j + 1, "=") && Joined(j)) return true;
        for (const char* op : {"<", ">"})
            if (Is(j, op) && Is(j + 1, op) && Is(j + 2, "=") && Joined(j) && Joined(j + 1)) return true;
        for (const char* op : {"+", "-"}) {
            // Checks postfix c++, then prefix ++c. The joined test keeps a - -c from passing as a
            // decrement.
            if (Is(j, op) && Is(j + 1, op) && Joined(j)) return true;
            if (k >= 2 && Is(k - 1, op) && Is(k - 2, op) && Joined(k - 2)) return true;
        }
        return false;
    }

    // The end (exclusive) of the unary expression starting at token k: `-a.b[1]`, `(x + y)`,
    // `f(x).xy`.
    size_t UnaryEnd(size_t k) const
    {
        while (Is(k, "-") || Is(k, "+") || Is(k, "!") || Is(k, "~"))
            ++k;
        if (k >= Size()) return Size();
        if (Is(k, "(")) {
            k = Close(k) + 1;
        } else if (IsWord(k) || m_tokens[k].kind == EffectToken::Kind::Number) {
            // A name directly before ( is a call, whose arguments belong to the operand; without
            // this check f(x).xy would end after f.
            const bool call = IsWord(k) && Is(k + 1, "(");
            k = call ? Close(k + 1) + 1 : k + 1;
        } else {
            return k;
        }
        return PostfixEnd(k);
    }

    // The end of the expression from token k: the ';' or ',' outside brackets.
    size_t ExpressionEnd(size_t k) const
    {
        // Bracketed parts are jumped over, so the comma in f(a, b) doesn't end the expression. An
        // unmatched ) or } does, as it closes something opened before k.
        for (; k < Size(); ++k) {
            if (Is(k, ";") || Is(k, ",") || Is(k, ")") || Is(k, "}")) return k;
            if (Is(k, "(") || Is(k, "[") || Is(k, "{")) k = Close(k);
        }
        return Size();
    }

private:
    const std::string& m_text;
    std::vector<EffectToken> m_tokens;
    std::vector<HlslFunction> m_functions;
};

// The answer becomes part of a helper's name, so half and double share the float helpers. Vectors
// and other types give an empty string.
std::string ScalarOf(const std::string& type)
{
    if (type == "half" || type == "double" || type == "float") return "float";
    if (type == "int" || type == "uint" || type == "bool") return type;
    return {};
}

// The width of a float scalar or vector type ("float3" -> 3), 0 for anything else.
unsigned FloatWidth(const std::string& type)
{
    // rfind with position 0 tests for a prefix. float3x3 has three characters after the base and
    // so gives 0, as does float5.
    const size_t base = type.rfind("float", 0) == 0 ? 5 : type.rfind("half", 0) == 0 ? 4 : 0;
    if (base == 0) return 0;
    if (type.size() == base) return 1;
    if (type.size() == base + 1 && type[base] >= '1' && type[base] <= '4')
        return static_cast<unsigned>(type[base] - '0');
    return 0;
}

class Mender {
public:
    explicit Mender(std::string text) : m_text(std::move(text)) {}

    void PrivateCopies(const std::vector<EffectParameter>& parameters);
    void Noise();
    void ArrayCasts();
    void ArrayInitialisers();
    void MatrixLists();
    void LeftConstructors();
    void OutTruncation();

    MendedHlsl Result() const;

private:
    std::string PrivateCopy(const Source& source, const EffectParameter& parameter, SourceEdits& edits) const;
    bool DeclaredMatrix(const Source& source, size_t equals, std::string& type) const;
    std::string Overloads(const HlslFunction& function) const;

    std::string m_text;
    bool m_noise = false;
    // Component counts and scalar types whose helpers the text now calls; these are sets, so a
    // helper is defined once however often it is used.
    std::set<unsigned> m_unpack;
    std::set<std::pair<std::string, unsigned>> m_arrays;
};

// A parameter that some function assigns to gets a writable static copy, which starts with the
// parameter's value. Matching is by name, so a local variable that shares the name is renamed
// along with it.
void Mender::PrivateCopies(const std::vector<EffectParameter>& parameters)
{
    std::set<std::string> candidates;
    for (const EffectParameter& p : parameters) {
        const EffectValueType::Base base = ParseEffectValueType(p.type).base;
        if (!p.isConst && base != EffectValueType::Base::Texture && base != EffectValueType::Base::Sampler &&
            base != EffectValueType::Base::String)
            candidates.insert(p.name);
    }
    const Source source(m_text);
    std::set<std::string> written;
    for (size_t k = 0; k < source.Size(); ++k)
        if (source.IsWord(k) && candidates.count(source[k].text) && !source.AfterDot(k) && source.InBody(k) &&
            source.Written(k))
            written.insert(source[k].text);
    if (written.empty()) return;
    SourceEdits edits;
    for (const EffectParameter& p : parameters) {
        if (!written.count(p.name)) continue;
        const std::string copy = PrivateCopy(source, p, edits);
        // Replaces reads as well as writes, so a function reads back what it wrote. Code outside
        // functions keeps the parameter's own name, and names after a dot are members.
        for (size_t k = 0; k < source.Size(); ++k)
            if (source[k].text == p.name && source.IsWord(k) && !source.AfterDot(k) && source.FunctionAt(k))
                edits.Replace(source[k].begin, source[k].end, copy);
    }
    m_text = edits.Apply(m_text);
}

// Declares `static T pm_w_<name> = <name>;` after the parameter's declaration; answers the
// copy's name.
std::string Mender::PrivateCopy(const Source& source, const EffectParameter& parameter,
                                SourceEdits& edits) const
{
    const std::string copy = "pm_w_" + parameter.name;
    int depth = 0;
    for (size_t k = 0; k < source.Size(); ++k) {
        if (source.Is(k, "{") || source.Is(k, "(")) ++depth;
        if (source.Is(k, "}") || source.Is(k, ")")) --depth;
        if (depth != 0 || source[k].text != parameter.name || !source.IsWord(k) || source.AfterDot(k) ||
            source.FunctionAt(k))
            continue;
        size_t j = k + 1;
        if (source.Is(j, "[")) j = source.Close(j) + 1;
        // Each turn skips one part that starts with a colon: two tokens for : COLOR0, or up to the
        // closing bracket for : register(c3).
        while (source.Is(j, ":")) // semantic, register(...)
            j = source.Is(j + 2, "(") ? source.Close(j + 2) + 1 : j + 2;
        // Annotations hold semicolons of their own, so they must be skipped before looking for the
        // one that ends the declaration.
        if (source.Is(j, "<")) j = source.Close(j) + 1;
        for (int inner = 0; j < source.Size() && !(inner == 0 && source.Is(j, ";")); ++j) {
            if (source.Is(j, "{") || source.Is(j, "(")) ++inner;
            if (source.Is(j, "}") || source.Is(j, ")")) --inner;
        }
        if (j >= source.Size()) break;
        const std::string array = parameter.arraySize.empty() ? "" : "[" + parameter.arraySize + "]";
        // Goes in behind the semicolon on the same line, so later lines keep their numbers. After
        // float4 tint; it adds static float4 pm_w_tint = tint;
        edits.Insert(source[j].end,
                     " static " + parameter.type + " " + copy + array + " = " + parameter.name + ";");
        break;
    }
    return copy;
}

void Mender::Noise()
{
    if (m_text.find("noise") == std::string::npos) return;
    const Source source(m_text);
    for (const HlslFunction& f : source.Functions())
        if (f.name == "noise") return; // the effect's own
    SourceEdits edits;
    for (size_t k = 0; k < source.Size(); ++k)
        if (source[k].text == "noise" && source.IsWord(k) && source.Is(k + 1, "(") && !source.AfterDot(k)) {
            edits.Replace(source[k].begin, source[k].end, "pm_noise");
            m_noise = true;
        }
    m_text = edits.Apply(m_text);
}

void Mender::ArrayCasts()
{
    // `(float[4]) expression`
    if (m_text.find("])") == std::string::npos) return;
    const Source source(m_text);
    SourceEdits edits;
    // Matches the six tokens of the cast from k, so the operand starts at k + 6: (float[4]) v.xyzw
    // becomes pm_to_array_float4(v.xyzw).
    for (size_t k = 0; k + 5 < source.Size(); ++k) {
        const std::string scalar = ScalarOf(source[k + 1].text);
        if (!source.Is(k, "(") || scalar.empty() || !source.Is(k + 2, "[") || !source.Is(k + 4, "]") ||
            !source.Is(k + 5, ")") || !source.InBody(k))
            continue;
        // A size that isn't a number reads as 0 and is turned down by the range test below.
        const unsigned n = static_cast<unsigned>(std::strtoul(source[k + 3].text.c_str(), nullptr, 10));
        // A cast binds tighter than binary operators, so in (float[4]) a.b + c only a.b is
        // wrapped.
        const size_t end = source.UnaryEnd(k + 6);
        if (n < 2 || n > 4 || end <= k + 6 || end > source.Size()) continue;
        m_arrays.insert({scalar, n});
        edits.Replace(source[k].begin, source[end - 1].end,
                      "pm_to_array_" + scalar + std::to_string(n) + "(" + source.Text(k + 6, end) + ")");
        // Continues after the operand, because its text was copied into this edit and a second
        // edit inside it would overlap.
        k = end - 1;
    }
    m_text = edits.Apply(m_text);
}

void Mender::ArrayInitialisers()
{
    // `float a[4] = expression;` with an expression that is no list
    const Source source(m_text);
    SourceEdits edits;
    for (size_t k = 0; k + 6 < source.Size(); ++k) {
        const std::string scalar = ScalarOf(source[k].text);
        // A list in braces is already valid. An initialiser that began as an array cast was
        // wrapped by ArrayCasts, which runs first, and is passed over here.
        if (scalar.empty() || !source.IsWord(k + 1) || !source.Is(k + 2, "[") || !source.Is(k + 4, "]") ||
            !source.Is(k + 5, "=") || source.Is(k + 6, "{") || source.Is(k + 6, "=") || !source.InBody(k) ||
            source[k + 6].text.rfind("pm_to_array_", 0) == 0)
            continue;
        const unsigned n = static_cast<unsigned>(std::strtoul(source[k + 3].text.c_str(), nullptr, 10));
        // Takes the whole expression, unlike a cast: float a[2] = p + q; becomes float a[2] =
        // pm_to_array_float2(p + q);
        const size_t end = source.ExpressionEnd(k + 6);
        if (n < 2 || n > 4 || end <= k + 6 || end >= source.Size()) continue;
        m_arrays.insert({scalar, n});
        edits.Replace(source[k + 6].begin, source[end - 1].end,
                      "pm_to_array_" + scalar + std::to_string(n) + "(" + source.Text(k + 6, end) + ")");
        k = end - 1;
    }
    m_text = edits.Apply(m_text);
}

// Whether the `=` at `equals` initialises a declared matrix (not an array of them); its
// type in `type`.
bool Mender::DeclaredMatrix(const Source& source, size_t equals, std::string& type) const
{
    // Steps back from the = over annotations, register(...) and semantics until it stands on the
    // declared name. In float4x4 m : WORLD = it passes WORLD and the colon and stops at m.
    size_t j = equals;
    for (;;) {
        if (j == 0) return false;
        --j;
        if (source.Is(j, ">")) { // annotations
            j = source.Open(j, "<", ">");
            if (j >= source.Size()) return false;
        } else if (source.Is(j, ")") && j >= 3) { // register(c0)
            j = source.Open(j, "(", ")");
            if (j < 2 || j >= source.Size() || !source.Is(j - 2, ":")) return false;
            j -= 2;
        } else if (source.IsWord(j) && j > 0 && source.Is(j - 1, ":")) { // semantic
            --j;
        } else {
            break;
        }
    }
    // An array declarator ends in ], which is no word, so arrays of matrices are turned down here.
    if (!source.IsWord(j) || j == 0) return false;
    size_t typeLast = j - 1;
    size_t typeFirst = typeLast;
    if (source.Is(typeLast, ">")) {
        typeFirst = source.Open(typeLast, "<", ">");
        if (typeFirst == 0 || typeFirst >= source.Size()) return false;
        --typeFirst;
    }
    type = source.Text(typeFirst, typeLast + 1);
    const EffectValueType parsed = ParseEffectValueType(type);
    return parsed.IsMatrix() && parsed.base != EffectValueType::Base::Other;
}

void Mender::MatrixLists()
{
    if (m_text.find('{') == std::string::npos) return;
    const Source source(m_text);
    SourceEdits edits;
    // A flat list becomes a constructor call: float2x2 m = {1, 0, 0, 1}; turns into float2x2 m =
    // float2x2(1, 0, 0, 1);
    for (size_t k = 0; k + 1 < source.Size(); ++k) {
        std::string type;
        if (!source.Is(k, "=") || !source.Is(k + 1, "{") || !DeclaredMatrix(source, k, type)) continue;
        const size_t close = source.Close(k + 1);
        if (close >= source.Size()) continue;
        bool nested = false;
        for (size_t j = k + 2; j < close; ++j)
            nested = nested || source.Is(j, "{");
        if (nested) continue; // rows in braces are understood
        edits.Replace(source[k + 1].begin, source[k + 1].end, type + "(");
        edits.Replace(source[close].begin, source[close].end, ")");
    }
    m_text = edits.Apply(m_text);
}

void Mender::LeftConstructors()
{
    if (m_text.find(")=") == std::string::npos && m_text.find(") =") == std::string::npos) return;
    const Source source(m_text);
    SourceEdits edits;
    for (size_t k = 1; k + 3 < source.Size(); ++k) {
        const unsigned n = FloatWidth(source[k].text);
        if (!source.IsWord(k) || n < 2 || !source.Is(k + 1, "(") || !source.InBody(k)) continue;
        // Only at the start of a statement is the constructor an assignment target; elsewhere it
        // is part of an expression. The loop starts at 1 so that k - 1 exists.
        if (!(source.Is(k - 1, ";") || source.Is(k - 1, "{") || source.Is(k - 1, "}") ||
              source[k - 1].text == "else"))
            continue;
        const size_t close = source.Close(k + 1);
        if (!source.Is(close + 1, "=") || (source.Is(close + 2, "=") && source.Joined(close + 1))) continue;
        const size_t end = source.ExpressionEnd(close + 2);
        if (!source.Is(end, ";")) continue;
        m_unpack.insert(n);
        // float4(a.xy, b) = v; becomes pm_unpack_float4((v), a.xy, b); with the old semicolon
        // kept. The value is copied in before the out arguments are written back, so float2(a, b)
        // = float2(b, a); still swaps.
        edits.Replace(source[k].begin, source[end].begin,
                      "pm_unpack_float" + std::to_string(n) + "((" + source.Text(close + 2, end) + "), " +
                          source.Text(k + 2, close) + ")");
        k = end;
    }
    m_text = edits.Apply(m_text);
}

void Mender::OutTruncation()
{
    if (m_text.find("out") == std::string::npos) return;
    const Source source(m_text);
    // Functions defined more than once are left alone, since a generated overload could have the
    // same signature as one of the effect's own.
    std::map<std::string, int> definitions;
    for (const HlslFunction& f : source.Functions())
        ++definitions[f.name];
    SourceEdits edits;
    for (const HlslFunction& f : source.Functions()) {
        if (definitions[f.name] != 1) continue;
        const std::string overloads = Overloads(f);
        if (!overloads.empty()) edits.Insert(f.end, overloads);
    }
    m_text = edits.Apply(m_text);
}

// Overloads of a function with `out` float parameters narrower than four that take wider
// vectors, pass the narrow ones on and write the result into the first components. Entry
// points (anything with a semantic) get none.
std::string Mender::Overloads(const HlslFunction& f) const
{
    if (!f.semantic.empty()) return {};
    std::vector<size_t> narrow;
    for (size_t i = 0; i < f.parameters.size(); ++i) {
        const HlslParameter& p = f.parameters[i];
        if (!p.semantic.empty()) return {};
        const unsigned width = FloatWidth(p.type);
        if (p.out && width > 0 && width < 4 && p.arraySize.empty() && !p.name.empty()) narrow.push_back(i);
    }
    if (narrow.empty()) return {};
    const bool returns = f.returnType.find("void") == std::string::npos;
    std::string text;
    std::vector<unsigned> widths(narrow.size());
    for (size_t i = 0; i < narrow.size(); ++i)
        widths[i] = FloatWidth(f.parameters[narrow[i]].type);
    const std::vector<unsigned> original = widths;
    for (size_t made = 0; made < kMaxOverloads;) {
        // The next combination of widths, counting up from the original ones.
        size_t digit = 0;
        // Counts like an odometer with the first digit fastest: a digit at 4 drops back to its
        // original width and carries. From 3,2 come 4,2 then 3,3 then 4,3 then 3,4 then 4,4, and
        // the next carry runs off the end.
        while (digit < widths.size() && widths[digit] == 4)
            widths[digit] = original[digit], ++digit;
        if (digit == widths.size()) break;
        ++widths[digit];
        std::string parameters, before, call, after;
        for (size_t i = 0, n = 0; i < f.parameters.size(); ++i) {
            const HlslParameter& p = f.parameters[i];
            // Only a parameter whose width differs in this combination goes through a local; the
            // others are declared as written and passed straight on.
            const bool widened = n < narrow.size() && narrow[n] == i && widths[n] != original[n];
            std::string passed = p.name;
            if (widened) {
                const std::string local = "pm_o" + std::to_string(i);
                // For void f(float2 a, out float3 n) the first overload is void f(float2 a, out
                // float4 n) { float3 pm_o1; f(a, pm_o1); n.xyz = pm_o1; }. The inner call has the
                // original widths and so reaches the original function.
                parameters += (p.in ? "inout float" : "out float") + std::to_string(widths[n]) + " " + p.name;
                // The function also reads an inout value, so the local starts with the caller's
                // value cut to the narrow type.
                before += " " + p.type + " " + local + (p.in ? " = (" + p.type + ")" + p.name : "") + ";";
                after += " " + p.name + "." + std::string(kSwizzle, original[n]) + " = " + local + ";";
                passed = local;
            } else {
                parameters += p.text;
            }
            if (n < narrow.size() && narrow[n] == i) ++n;
            parameters += i + 1 < f.parameters.size() ? ", " : "";
            call += passed + (i + 1 < f.parameters.size() ? ", " : "");
        }
        // The result waits in pm_r because the narrow values must be copied out after the call and
        // before the return.
        text += " " + f.returnType + " " + f.name + "(" + parameters + ") {" + before + " " +
                (returns ? f.returnType + " pm_r = " : "") + f.name + "(" + call + ");" + after +
                (returns ? " return pm_r;" : "") + " }";
        ++made;
    }
    return text;
}

MendedHlsl Mender::Result() const
{
    MendedHlsl result;
    result.body = m_text;
    if (m_noise) result.preamble += NoiseHlsl();
    for (const unsigned n : m_unpack)
        result.preamble += UnpackHlsl(n);
    for (const auto& [scalar, n] : m_arrays)
        result.preamble += ToArrayHlsl(scalar, n);
    return result;
}

} // namespace

MendedHlsl MendHlsl(const std::string& hlsl, const std::vector<EffectParameter>& parameters)
{
    Mender mender(hlsl);
    mender.PrivateCopies(parameters);
    mender.Noise();
    mender.ArrayCasts();
    mender.ArrayInitialisers();
    mender.MatrixLists();
    mender.LeftConstructors();
    mender.OutTruncation();
    return mender.Result();
}

std::string ComposeHlsl(const MendedHlsl& mended, const std::string& appended)
{
    std::string text;
    // Restarting the numbering makes compiler messages count lines of the body and not of the
    // preamble.
    if (!mended.preamble.empty()) text = mended.preamble + "#line 1\n";
    text += mended.body;
    if (!appended.empty()) {
        // Makes the appended code start on its own line, so a body that ends in a line comment
        // can't swallow it.
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += appended;
    }
    return text;
}

} // namespace pallomir::fx
