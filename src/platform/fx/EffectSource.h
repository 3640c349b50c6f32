#pragma once
// The parts of an fx_2_0 effect file (after the preprocessor): its parameters (with
// semantics, annotations and initialisers), the states of its samplers, its techniques and
// passes, and the HLSL that the shader compiler gets. glslang knows no texture declarations,
// sampler_state blocks, techniques or the `shared` keyword, so those are blanked out of that
// HLSL with spaces, which keeps every line where it was: compiler messages point into the
// effect file. Direct3D 10 parts beside the Direct3D 9 ones (`technique10`, `technique11`,
// `fxgroup`, state objects such as `BlendState`, `cbuffer`s) are passed over.
#include "platform/fx/EffectSourceMap.h"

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
    unsigned line = 0;       // of the text read
    bool rowMajor = false;
    bool isConst = false;
    bool shared = false;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectState> samplerStates; // sampler_state { ... }
    bool IsTexture() const;
    bool IsSampler() const;
};

// `compile profile entry(arguments)`, `NULL` (empty profile) or `asm { ... }`.
struct EffectShaderCompile {
    std::string profile;    // "vs_2_0"
    std::string entryPoint; // the function's name
    std::string arguments;  // text inside its parentheses (uniform arguments), often empty
    bool assembly = false;  // an `asm { }` block, which is not compiled
    bool IsNull() const { return profile.empty() && !assembly; }
};

// What a pass assigns to VertexShader or PixelShader: one shader, or an element of an array
// of shaders (`VertexShader vs[2] = { compile ..., compile ... };`) chosen by a parameter.
struct EffectShaderAssignment {
    std::vector<EffectShaderCompile> choices; // empty: not assigned
    std::string index;                        // empty, or the parameter whose value picks the choice
    // The shader when no parameter chooses; a null one when not assigned.
    const EffectShaderCompile& Single() const;
};

struct EffectPass {
    std::string name;
    unsigned line = 0;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectState> states; // every assignment except the two shaders
    EffectShaderAssignment vertexShader;
    EffectShaderAssignment pixelShader;
};

struct EffectTechnique {
    std::string name;
    unsigned line = 0;
    std::vector<EffectAnnotation> annotations;
    std::vector<EffectPass> passes;
    std::string error; // why the technique could not be read; empty when it could
    unsigned errorLine = 0;
};

struct EffectSource {
    std::vector<EffectParameter> parameters; // every non-static global, in file order
    std::vector<EffectTechnique> techniques;
    std::string hlsl;
};

// False with "<where>: ..." in error when the file's structure cannot be read; `map` names
// the places ("line N" without one). A technique that cannot be read does not fail the file:
// it is kept with its error. The function bodies are not checked here: the shader compiler
// does that.
bool ParseEffectSource(const std::string& source, EffectSource& effect, std::string& error,
                       const EffectSourceMap* map = nullptr);

} // namespace pallomir::fx
