/*
 * Builds the HLSL text of a small function that calls an entry point with its uniform parameters
 * already filled in. The definition is looked up in the source, the argument text is split at its
 * top-level commas, and the number of pieces must equal the number of uniform parameters. One walk
 * over the parameters then builds two lists: the wrapper's own parameters and the arguments of the
 * call.
 */
#include "platform/fx/EntryWrapper.h"

#include "platform/fx/EffectTokenizer.h"
#include "platform/fx/EffectValueType.h"
#include "platform/fx/HlslFunctions.h"

#include <vector>

namespace pallomir::fx {
namespace {

// The arguments of a compile statement split at commas outside brackets.
std::vector<std::string> SplitArguments(const std::string& text, std::string& error)
{
    std::vector<EffectToken> tokens;
    std::vector<std::string> parts;
    if (!TokeniseEffect(text, tokens, error)) return parts;
    int depth = 0;
    size_t start = 0;
    // Runs one step past the last token, so the end of the text closes the last argument as a
    // comma would. For `float2(1, 2), true` the first comma is at depth 1 and is passed over; the
    // second closes `float2(1, 2)` and the end closes `true`. Empty text gives no parts.
    for (size_t k = 0; k <= tokens.size(); ++k) {
        if (k < tokens.size()) {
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

// The value given to a uniform parameter, converted to its type: the compiler dies on a
// float literal given to an `int`, which Direct3D 9 converted.
std::string Converted(const HlslParameter& parameter, const std::string& value)
{
    const EffectValueType type = ParseEffectValueType(parameter.type);
    const bool numeric = type.base == EffectValueType::Base::Bool ||
                         type.base == EffectValueType::Base::Int || type.base == EffectValueType::Base::Float;
    if (!numeric || !parameter.arraySize.empty()) return "(" + value + ")";
    // The inner brackets make the cast cover the whole expression: 1.5 for an `int` becomes
    // `((int)(1.5))`.
    return "((" + parameter.type + ")(" + value + "))";
}

} // namespace

bool WrapEntryWithArguments(const std::string& hlsl, const std::string& entry, const std::string& arguments,
                            const std::string& wrapperName, std::string& wrapper, std::string& error)
{
    const HlslFunction* definition = nullptr;
    const std::vector<HlslFunction> functions = FindHlslFunctions(hlsl);
    for (const HlslFunction& function : functions)
        if (function.name == entry) definition = &function;
    if (!definition) {
        error = "function '" + entry + "' is not defined";
        return false;
    }
    const std::vector<std::string> values = SplitArguments(arguments, error);
    size_t uniforms = 0;
    for (const HlslParameter& parameter : definition->parameters)
        uniforms += parameter.uniform ? 1 : 0;
    // This check also keeps `values[next++]` below within the vector.
    if (values.size() != uniforms) {
        error = "'" + entry + "' takes " + std::to_string(uniforms) + " uniform argument(s), " +
                std::to_string(values.size()) + " given";
        return false;
    }
    std::string kept, call;
    size_t next = 0;
    // Order matters in `call`, which must follow the entry's full parameter list. For a plain
    // parameter t followed by a uniform int given 1.5, it becomes `t, ((int)(1.5))`, while `kept`
    // holds only the first.
    for (const HlslParameter& parameter : definition->parameters) {
        std::string passed;
        if (parameter.uniform) {
            passed = Converted(parameter, values[next++]);
        } else {
            kept += (kept.empty() ? "" : ", ") + parameter.text;
            passed = parameter.name;
        }
        call += (call.empty() ? "" : ", ") + passed;
    }
    const bool returns = definition->returnType != "void";
    // The wrapper is what the compiler sees as the entry point, so the return semantic is repeated
    // on it.
    wrapper = definition->returnType + " " + wrapperName + "(" + kept + ")" +
              (definition->semantic.empty() ? "" : " : " + definition->semantic) + "\n{\n    " +
              (returns ? "return " : "") + entry + "(" + call + ");\n}\n";
    return true;
}

} // namespace pallomir::fx
