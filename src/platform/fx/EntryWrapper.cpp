#include "platform/fx/EntryWrapper.h"

#include "platform/fx/EffectTokenizer.h"

#include <vector>

namespace pallomir::fx {
namespace {

// Pieces of `tokens[first, last)` split at commas outside brackets, as source text.
std::vector<std::string> SplitAtCommas(const std::string& text, const std::vector<EffectToken>& tokens,
                                       size_t first, size_t last)
{
    std::vector<std::string> parts;
    int depth = 0;
    size_t start = first;
    for (size_t k = first; k <= last; ++k) {
        if (k < last) {
            const EffectToken& t = tokens[k];
            if (t.Is("(") || t.Is("[") || t.Is("{")) ++depth;
            if (t.Is(")") || t.Is("]") || t.Is("}")) --depth;
            if (!(t.Is(",") && depth == 0)) continue;
        }
        if (k > start)
            parts.push_back(text.substr(tokens[start].begin, tokens[k - 1].end - tokens[start].begin));
        start = k + 1;
    }
    return parts;
}

struct Signature {
    std::string returnType;
    std::string semantic;
    std::vector<std::string> parameters; // each as written
};

size_t Matching(const std::vector<EffectToken>& tokens, size_t open)
{
    int depth = 0;
    for (size_t k = open; k < tokens.size(); ++k) {
        if (tokens[k].Is("(")) ++depth;
        if (tokens[k].Is(")") && --depth == 0) return k;
    }
    return tokens.size();
}

// The definition of `entry` at the top level: its return type, parameters and semantic.
bool FindDefinition(const std::string& hlsl, const std::vector<EffectToken>& tokens, const std::string& entry,
                    Signature& signature)
{
    int depth = 0;
    size_t declarationStart = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const EffectToken& t = tokens[k];
        if (t.Is("{")) ++depth;
        if (t.Is("}") && --depth == 0) declarationStart = k + 1;
        if (depth == 0 && t.Is(";")) declarationStart = k + 1;
        if (depth != 0 || t.text != entry || k + 1 >= tokens.size() || !tokens[k + 1].Is("(") ||
            k == declarationStart)
            continue;
        const size_t close = Matching(tokens, k + 1);
        size_t after = close + 1;
        std::string semantic;
        if (after + 1 < tokens.size() && tokens[after].Is(":")) {
            semantic = tokens[after + 1].text;
            after += 2;
        }
        if (after >= tokens.size() || !tokens[after].Is("{")) continue; // a declaration only
        signature.returnType =
            hlsl.substr(tokens[declarationStart].begin, tokens[k - 1].end - tokens[declarationStart].begin);
        signature.semantic = semantic;
        signature.parameters = SplitAtCommas(hlsl, tokens, k + 2, close);
        return true;
    }
    return false;
}

bool IsUniform(const std::string& parameter)
{
    std::vector<EffectToken> tokens;
    std::string error;
    if (!TokeniseEffect(parameter, tokens, error)) return false;
    for (const EffectToken& t : tokens)
        if (t.text == "uniform") return true;
    return false;
}

// The parameter's name: the identifier before its semantic, initialiser or array size.
std::string ParameterName(const std::string& parameter)
{
    std::vector<EffectToken> tokens;
    std::string error;
    TokeniseEffect(parameter, tokens, error);
    std::string name;
    for (const EffectToken& t : tokens) {
        if (t.Is(":") || t.Is("=") || t.Is("[")) break;
        if (t.kind == EffectToken::Kind::Identifier) name = t.text;
    }
    return name;
}

} // namespace

bool WrapEntryWithArguments(const std::string& hlsl, const std::string& entry, const std::string& arguments,
                            const std::string& wrapperName, std::string& wrapper, std::string& error)
{
    std::vector<EffectToken> tokens;
    if (!TokeniseEffect(hlsl, tokens, error)) return false;
    Signature signature;
    if (!FindDefinition(hlsl, tokens, entry, signature)) {
        error = "function '" + entry + "' is not defined";
        return false;
    }
    std::vector<EffectToken> argumentTokens;
    if (!TokeniseEffect(arguments, argumentTokens, error)) return false;
    const std::vector<std::string> values =
        SplitAtCommas(arguments, argumentTokens, 0, argumentTokens.size());
    std::string kept, call;
    size_t next = 0;
    for (const std::string& parameter : signature.parameters) {
        std::string passed;
        if (IsUniform(parameter)) {
            if (next >= values.size()) break;
            passed = "(" + values[next++] + ")";
        } else {
            kept += (kept.empty() ? "" : ", ") + parameter;
            passed = ParameterName(parameter);
        }
        call += (call.empty() ? "" : ", ") + passed;
    }
    size_t uniforms = 0;
    for (const std::string& parameter : signature.parameters)
        uniforms += IsUniform(parameter) ? 1 : 0;
    if (values.size() != uniforms) {
        error = "'" + entry + "' takes " + std::to_string(uniforms) + " uniform argument(s), " +
                std::to_string(values.size()) + " given";
        return false;
    }
    const bool returns = signature.returnType != "void";
    wrapper = signature.returnType + " " + wrapperName + "(" + kept + ")" +
              (signature.semantic.empty() ? "" : " : " + signature.semantic) + "\n{\n    " +
              (returns ? "return " : "") + entry + "(" + call + ");\n}\n";
    return true;
}

} // namespace pallomir::fx
