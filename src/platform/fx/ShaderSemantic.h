#pragma once
// The semantic of a shader input or output as Direct3D 9 declares it: a usage and an index.
#include <string>

namespace pallomir::fx {

struct ShaderSemantic {
    std::string usage; // upper case, without index: "POSITION", "TEXCOORD", "COLOR" ...
    unsigned index = 0;
    std::string Name() const { return usage + std::to_string(index); }
};

// "TEXCOORD3", "color", "POSITION" (index 0), and the newer spellings SV_Position,
// SV_Target<n>, SV_Depth; false for anything that is no vertex-declaration usage.
bool ParseShaderSemantic(const std::string& text, ShaderSemantic& semantic);

} // namespace pallomir::fx
