/*
 * Finds function definitions in HLSL by walking its tokens and matching brackets, without
 * compiling anything, and blanks out the functions that a given entry point doesn't reach. The
 * scan splits a definition into return type, name, semantic and parameters, with offsets into the
 * source. The call graph runs that scan once in its constructor, records which function names
 * appear inside which definition, and later follows those names from the entry point. The offsets
 * fit only the exact text scanned, so the graph keeps its own copy.
 */
#include "platform/fx/HlslFunctions.h"

#include "platform/fx/EffectTokenizer.h"

#include <algorithm>
#include <map>
#include <set>

namespace pallomir::fx {
namespace {

// Counts only the one bracket kind given, so other brackets in between don't matter. A bracket
// without a partner gives tokens.size(), which callers must check or clamp before indexing.
size_t Matching(const std::vector<EffectToken>& tokens, size_t open, const char* up, const char* down)
{
    int depth = 0;
    for (size_t k = open; k < tokens.size(); ++k) {
        if (tokens[k].Is(up)) ++depth;
        if (tokens[k].Is(down) && --depth == 0) return k;
    }
    return tokens.size();
}

std::string Text(const std::string& hlsl, const std::vector<EffectToken>& tokens, size_t first, size_t last)
{
    if (first >= last) return {};
    return hlsl.substr(tokens[first].begin, tokens[last - 1].end - tokens[first].begin);
}

bool IsQualifier(const std::string& word)
{
    static const char* const kWords[] = {"in",      "out",       "inout",           "uniform",       "const",
                                         "linear",  "centroid",  "nointerpolation", "noperspective", "sample",
                                         "precise", "row_major", "column_major"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

HlslParameter Parameter(const std::string& hlsl, const std::vector<EffectToken>& tokens, size_t first,
                        size_t last)
{
    HlslParameter p;
    p.text = Text(hlsl, tokens, first, last);
    size_t k = first;
    for (; k < last && tokens[k].kind == EffectToken::Kind::Identifier && IsQualifier(tokens[k].text); ++k) {
        const std::string& word = tokens[k].text;
        // Only a bare out clears in; inout sets out and leaves in at its default of true.
        if (word == "out") p.in = false;
        if (word == "out" || word == "inout") p.out = true;
        if (word == "uniform") p.uniform = true;
    }
    const size_t typeFirst = k;
    if (k < last) ++k;
    // Template arguments belong to the type, as in matrix<float, 3, 3>; clamping to last - 1 makes
    // an unclosed list end where the parameter ends.
    if (k < last && tokens[k].Is("<")) k = std::min(Matching(tokens, k, "<", ">"), last - 1) + 1;
    p.type = Text(hlsl, tokens, typeFirst, k);
    if (k < last && tokens[k].kind == EffectToken::Kind::Identifier) p.name = tokens[k++].text;
    if (k < last && tokens[k].Is("[")) {
        const size_t close = std::min(Matching(tokens, k, "[", "]"), last);
        p.arraySize = Text(hlsl, tokens, k + 1, close);
        k = close + 1;
    }
    if (k + 1 < last && tokens[k].Is(":")) p.semantic = tokens[k + 1].text;
    return p;
}

std::vector<HlslParameter> Parameters(const std::string& hlsl, const std::vector<EffectToken>& tokens,
                                      size_t open, size_t close)
{
    std::vector<HlslParameter> parameters;
    int depth = 0;
    size_t start = open + 1;
    // Runs up to and including close, so the closing bracket ends the last parameter as a comma
    // would. Depth keeps the commas in matrix<float, 3, 3> from splitting it.
    for (size_t k = open + 1; k <= close; ++k) {
        const EffectToken& t = tokens[k];
        if (k < close) {
            if (t.Is("(") || t.Is("[") || t.Is("{") || t.Is("<")) ++depth;
            if (t.Is(")") || t.Is("]") || t.Is("}") || t.Is(">")) --depth;
            if (!(t.Is(",") && depth == 0)) continue;
        }
        // Both () and (void) give no parameters.
        if (k > start && !(k == start + 1 && tokens[start].text == "void"))
            parameters.push_back(Parameter(hlsl, tokens, start, k));
        start = k + 1;
    }
    return parameters;
}

} // namespace

std::vector<HlslFunction> FindHlslFunctions(const std::string& hlsl)
{
    std::vector<EffectToken> tokens;
    std::string error;
    if (!TokeniseEffect(hlsl, tokens, error)) return {};
    return FindHlslFunctions(hlsl, tokens);
}

std::vector<HlslFunction> FindHlslFunctions(const std::string& hlsl, const std::vector<EffectToken>& tokens)
{
    std::vector<HlslFunction> functions;
    int depth = 0;
    size_t declarationStart = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const EffectToken& t = tokens[k];
        if (t.Is("{") || t.Is("(")) ++depth;
        // declarationStart is the first token after the last top-level ; or }. A closing ) lowers
        // the depth but doesn't start a new declaration.
        if ((t.Is("}") || t.Is(")")) && --depth == 0 && t.Is("}")) declarationStart = k + 1;
        if (depth == 0 && t.Is(";")) declarationStart = k + 1;
        if (depth != 0 || t.kind != EffectToken::Kind::Identifier || k == declarationStart ||
            k + 1 >= tokens.size() || !tokens[k + 1].Is("("))
            continue;
        const size_t close = Matching(tokens, k + 1, "(", ")");
        size_t after = close + 1;
        std::string semantic;
        if (after + 1 < tokens.size() && tokens[after].Is(":")) {
            semantic = tokens[after + 1].text;
            after += 2;
        }
        if (after >= tokens.size() || !tokens[after].Is("{")) continue; // a declaration only
        const size_t bodyClose = Matching(tokens, after, "{", "}");
        if (bodyClose >= tokens.size()) break;
        HlslFunction function;
        function.returnType = Text(hlsl, tokens, declarationStart, k);
        function.name = t.text;
        function.semantic = semantic;
        function.parameters = Parameters(hlsl, tokens, k + 1, close);
        function.begin = tokens[declarationStart].begin;
        function.body = tokens[after].begin;
        function.end = tokens[bodyClose].end;
        functions.push_back(std::move(function));
        // Jumps over the body, so its braces never reach the depth count, which stays 0.
        k = bodyClose;
        declarationStart = k + 1;
    }
    return functions;
}

HlslCallGraph::HlslCallGraph(std::string hlsl) : m_hlsl(std::move(hlsl))
{
    std::vector<EffectToken> tokens;
    std::string error;
    // When the text can't be tokenised, no functions are recorded and Keep returns it unchanged.
    if (!TokeniseEffect(m_hlsl, tokens, error)) return;
    m_functions = FindHlslFunctions(m_hlsl, tokens);
    std::set<std::string> names;
    for (const HlslFunction& f : m_functions)
        names.insert(f.name);
    // Tokens and functions are both in source order, so one forward pass finds the function around
    // each token.
    size_t next = 0;
    for (const EffectToken& t : tokens) {
        while (next < m_functions.size() && t.begin >= m_functions[next].end)
            ++next;
        const bool inside = next < m_functions.size() && t.begin >= m_functions[next].begin;
        // Names are matched as plain words, and overloads share one entry. A prototype lies
        // outside the definitions, so it files its function under the empty name, and Keep then
        // retains that function for every entry point.
        if (t.kind == EffectToken::Kind::Identifier && names.count(t.text))
            m_uses[inside ? m_functions[next].name : std::string()].insert(t.text);
    }
}

std::string HlslCallGraph::Keep(const std::string& entry) const
{
    std::set<std::string> needed = {entry};
    // Starts from the entry and from global code. Recursion can't loop, since a name is queued
    // only the first time it enters needed.
    std::vector<std::string> pending = {entry, std::string()};
    while (!pending.empty()) {
        const auto uses = m_uses.find(pending.back());
        pending.pop_back();
        if (uses == m_uses.end()) continue;
        for (const std::string& used : uses->second)
            if (needed.insert(used).second) pending.push_back(used);
    }
    std::string kept = m_hlsl;
    for (const HlslFunction& f : m_functions)
        if (!needed.count(f.name))
            for (size_t k = f.begin; k < f.end; ++k)
                if (kept[k] != '\n') kept[k] = ' ';
    return kept;
}

} // namespace pallomir::fx
