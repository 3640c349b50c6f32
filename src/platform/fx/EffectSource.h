#pragma once
// The parts of an fx_2_0 effect file: its parameters (with semantics, annotations and
// initialisers), the states of its samplers, its techniques and passes, and the HLSL that the
// shader compiler gets. glslang knows no texture declarations, sampler_state blocks,
// techniques or the `shared` keyword, so those are blanked out of that HLSL with spaces, which
// keeps every line where it was: compiler messages point into the effect file.
#include <string>
#include <vector>

namespace pallomir::fx {

struct EffectAnnotation {
    std::string type; // "string", "float", "int", "bool" ...
    std::string name;
    std::string value; // a string without quotes, else the value's text ("0.5", "{1, 2, 3}")
};

// `State = value;` or `State[index] = value;` in a pass or a sampler_state block.
struct EffectState {
    std::string name;
    int index = -1;    // -1 when not indexed
    std::string value; // the text between '=' and ';', a reference's <> or () removed
};

struct EffectParameter {
    std::string type; // as written: "float4x4", "texture", "sampler2D", "matrix<float,4,4>"
    std::string name;
    std::string semantic;    // empty when none
    std::string arraySize;   // text inside [], empty when no array
    std::string initializer; // text after '=', empty when none
    bool rowMajor = false;
    bool isConst = false;
    bool shared = false;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectState> samplerStates; // sampler_state { ... }
    bool IsTexture() const;
    bool IsSampler() const;
};

struct EffectShaderCompile {
    std::string profile;    // "vs_2_0"
    std::string entryPoint; // the function's name
    std::string arguments;  // text inside its parentheses (uniform arguments), often empty
};

struct EffectPass {
    std::string name;
    unsigned line = 0;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectState> states; // every assignment except the two shaders
    // Empty profile: no shader of that kind (NULL, or not assigned).
    EffectShaderCompile vertexShader;
    EffectShaderCompile pixelShader;
};

struct EffectTechnique {
    std::string name;
    unsigned line = 0;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectPass> passes;
};

struct EffectSource {
    std::vector<EffectParameter> parameters; // every non-static global, in file order
    std::vector<EffectTechnique> techniques;
    std::string hlsl;
};

// False with "line N: ..." in error when the file's structure cannot be read. The function
// bodies are not checked here: the shader compiler does that.
bool ParseEffectSource(const std::string& source, EffectSource& effect, std::string& error);

} // namespace pallomir::fx
