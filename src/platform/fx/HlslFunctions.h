#pragma once
// The function definitions of HLSL source at the top level, with their signatures as
// written: what the entry-point wrapper and the source mends need to know about functions
// without compiling them.
#include "platform/fx/EffectTokenizer.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pallomir::fx {

struct HlslParameter {
    std::string text; // as written
    std::string type; // "float3", "matrix<float, 3, 3>", "Light"
    std::string name;
    std::string semantic;  // without ':', empty when none
    std::string arraySize; // text inside [], empty when no array
    bool in = true;        // `inout` is both
    bool out = false;
    bool uniform = false;
};

struct HlslFunction {
    std::string returnType; // as written, with modifiers such as `inline`
    std::string name;
    std::string semantic;
    std::vector<HlslParameter> parameters;
    size_t begin = 0; // offset of the first character of the definition
    size_t body = 0;  // offset of its '{'
    size_t end = 0;   // offset after its '}'
};

// Every definition (declarations without a body are left out), in the order of the source;
// `tokens` when the caller has the source's tokens already.
std::vector<HlslFunction> FindHlslFunctions(const std::string& hlsl);
std::vector<HlslFunction> FindHlslFunctions(const std::string& hlsl, const std::vector<EffectToken>& tokens);

// Which functions of a source use which: read once, asked for each shader of an effect.
class HlslCallGraph {
public:
    explicit HlslCallGraph(std::string hlsl);
    // The source with only the functions that `entry` needs (those it calls, and those they
    // call in turn, and those the globals' initialisers call); the others are blanked with
    // spaces, every line kept. The compiler then judges each shader by its own code: one
    // broken or troublesome function must not cost the passes that never call it.
    std::string Keep(const std::string& entry) const;

private:
    std::string m_hlsl;
    std::vector<HlslFunction> m_functions;
    std::map<std::string, std::set<std::string>> m_uses; // what global code uses is under ""
};

inline std::string KeepFunctionsOf(const std::string& hlsl, const std::string& entry)
{
    return HlslCallGraph(hlsl).Keep(entry);
}

} // namespace pallomir::fx
