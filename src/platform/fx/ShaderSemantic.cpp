/*
 * Splits a semantic into a usage and its trailing digits, maps three SV_ names to their older
 * usages and accepts only usages from a fixed table.
 */
#include "platform/fx/ShaderSemantic.h"

#include "platform/fx/TextCase.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pallomir::fx {
namespace {

constexpr std::array<const char*, 14> kUsages = {
    "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
    "BINORMAL", "TESSFACTOR",  "POSITIONT",    "COLOR",  "FOG",   "DEPTH",    "SAMPLE"};

} // namespace

bool ParseShaderSemantic(const std::string& text, ShaderSemantic& semantic)
{
    std::string upper = ToUpperAscii(text);
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1])))
        --digits;
    std::string usage = upper.substr(0, digits);
    const std::string index = upper.substr(digits);
    // At most two digits pass, so stoul below cannot overflow: TEXCOORD12 gives 12, COLOR100 is
    // refused.
    if (index.size() > 2) return false;
    if (usage == "SV_POSITION")
        usage = "POSITION";
    else if (usage == "SV_TARGET")
        usage = "COLOR";
    else if (usage == "SV_DEPTH")
        usage = "DEPTH";
    // semantic is written only after this last check, so it keeps its old content on failure.
    if (std::find(kUsages.begin(), kUsages.end(), usage) == kUsages.end()) return false;
    semantic.usage = usage;
    semantic.index = index.empty() ? 0u : static_cast<unsigned>(std::stoul(index));
    return true;
}

} // namespace pallomir::fx
