/*
 * Reads two pieces of a parameter's declaration: the type word, as a base type with rows and
 * columns, and the initialiser, as a list of floats. The type is normalised to lower case without
 * spaces, then tried against texture, sampler and string before the numeric patterns. The
 * initialiser goes through the effect tokeniser, so digits inside a name such as `float4` are not
 * mistaken for values. Neither function reports an error: an unknown type comes back as Other and
 * unreadable text as an empty list.
 */
#include "platform/fx/EffectValueType.h"

#include "platform/fx/EffectTokenizer.h"
#include "platform/fx/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>

namespace pallomir::fx {
namespace {

EffectValueType::Base BaseOf(const std::string& word)
{
    if (word == "bool") return EffectValueType::Base::Bool;
    if (word == "int" || word == "uint" || word == "dword") return EffectValueType::Base::Int;
    if (word == "float" || word == "half" || word == "double" || word == "fixed")
        return EffectValueType::Base::Float;
    return EffectValueType::Base::Other;
}

} // namespace

EffectValueType ParseEffectValueType(const std::string& type)
{
    EffectValueType result;
    std::string text = ToLowerAscii(type);
    // With the spaces gone, `matrix<float, 3, 3>` becomes `matrix<float,3,3>`, the only spacing
    // the patterns below accept.
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
               text.end());
    if (text.rfind("texture", 0) == 0) {
        result.base = EffectValueType::Base::Texture;
        return result;
    }
    if (text.rfind("sampler", 0) == 0) {
        result.base = EffectValueType::Base::Sampler;
        return result;
    }
    if (text == "string") {
        result.base = EffectValueType::Base::String;
        return result;
    }
    static const std::regex matrixTemplate("matrix<([a-z]+),([1-4]),([1-4])>");
    static const std::regex vectorTemplate("vector<([a-z]+),([1-4])>");
    // `float4x3` matches as float, 4, 3 and gives 4 rows of 3 columns; `float3` leaves the last
    // group unmatched and gives 1 row of 3; `bool` keeps the default 1 x 1.
    static const std::regex plain("([a-z]+?)([1-4])?(?:x([1-4]))?");
    std::smatch m;
    if (text == "matrix") text = "float4x4";
    if (text == "vector") text = "float4";
    if (std::regex_match(text, m, matrixTemplate)) {
        result.base = BaseOf(m[1]);
        result.rows = static_cast<unsigned>(std::stoul(m[2]));
        result.columns = static_cast<unsigned>(std::stoul(m[3]));
    } else if (std::regex_match(text, m, vectorTemplate)) {
        result.base = BaseOf(m[1]);
        result.columns = static_cast<unsigned>(std::stoul(m[2]));
    } else if (std::regex_match(text, m, plain)) {
        result.base = BaseOf(m[1]);
        if (m[2].matched && m[3].matched) {
            result.rows = static_cast<unsigned>(std::stoul(m[2]));
            result.columns = static_cast<unsigned>(std::stoul(m[3]));
        } else if (m[2].matched) {
            result.columns = static_cast<unsigned>(std::stoul(m[2]));
        }
    }
    // A struct name can fit the plain pattern: `light2` would leave 2 columns behind. Types
    // without a numeric base are put back to 1 x 1.
    if (result.base == EffectValueType::Base::Other) result.rows = result.columns = 1;
    return result;
}

std::vector<float> InitializerNumbers(const std::string& initializer)
{
    std::vector<EffectToken> tokens;
    std::string error;
    std::vector<float> numbers;
    if (!TokeniseEffect(initializer, tokens, error)) return numbers;
    // The sign is a token of its own and applies to the token right after it. In `{1, -2.5}` the
    // minus sets the flag, 2.5 is stored as -2.5, and the flag is cleared before the brace. Two
    // minus signs cancel out.
    bool negative = false;
    for (const EffectToken& token : tokens) {
        if (token.Is("-")) {
            negative = !negative;
            continue;
        }
        if (token.kind == EffectToken::Kind::Number) {
            std::string text = token.text;
            if (!text.empty() && (text.back() == 'f' || text.back() == 'F' || text.back() == 'h'))
                text.pop_back();
            const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
            const float value = hex ? static_cast<float>(std::strtoul(text.c_str(), nullptr, 16))
                                    : std::strtof(text.c_str(), nullptr);
            numbers.push_back(negative ? -value : value);
        } else if (token.kind == EffectToken::Kind::Identifier &&
                   (token.text == "true" || token.text == "false")) {
            numbers.push_back(token.text == "true" ? 1.0f : 0.0f);
        }
        negative = false;
    }
    return numbers;
}

} // namespace pallomir::fx
