#pragma once
// An effect file made ready for a device, without one: preprocessed (includes, macros), its
// structure read, its HLSL mended, every shader function its passes name compiled (through
// the compile cache and the compiler worker) and every state resolved. Each technique knows
// whether it can be used and why not, as D3DX's ValidateTechnique tells a player: one
// broken technique does not cost the others. Effect makes the device's programs from it;
// pallomir-fxc reports it.
#include "platform/fx/EffectPreprocessor.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/EffectStateTable.h"
#include "platform/fx/EffectValueType.h"
#include "platform/fx/HlslCompiler.h"
#include "platform/fx/HlslFunctions.h"
#include "platform/fx/HlslMends.h"

#include <string>
#include <vector>

namespace pallomir::fx {

struct EffectCompileOptions {
    std::string fileName;            // names the places in messages; may be empty
    EffectIncludeOpener include;     // the files `#include` names (used while compiling only)
    std::vector<EffectMacro> macros; // defined before the file is read
    int timeoutSeconds = 30;         // for one shader function
};

// One shader function as a pass names it, compiled.
struct CompiledProgram {
    EffectShaderCompile compile;
    ShaderStage stage = ShaderStage::Vertex; // what the pass assigns it to
    std::string entryPoint;                  // what the compiler was given (a generated one for arguments)
    HlslCompileResult result;                // messages name the author's files and lines
};

struct CompiledPass {
    std::string name;
    std::string where; // "water.fx:12"
    std::vector<EffectAnnotation> annotations;
    std::vector<ResolvedState> states;
    // Indices into the programs, -1 for none (NULL or not assigned): one each, unless an
    // array of shaders is indexed by a parameter, which then chooses.
    std::vector<int> vertexPrograms;
    std::vector<int> pixelPrograms;
    std::string vertexIndex;
    std::string pixelIndex;
};

struct CompiledTechnique {
    std::string name;
    std::string where;
    std::vector<EffectAnnotation> annotations;
    std::vector<CompiledPass> passes;
    std::vector<std::string> errors; // what makes it unusable; none when it can be used
    bool Valid() const { return errors.empty(); }
};

struct CompiledParameter {
    EffectParameter declared;
    std::string where;
    EffectValueType type;
    unsigned elements = 0; // 0 when the parameter is no array
    std::vector<ResolvedState> samplerStates;
};

class CompiledEffect {
public:
    // False with the reason when the file cannot be read at all (a directive, its structure).
    // Otherwise true, every problem of a technique kept with it and in Errors().
    static bool Compile(const std::string& source, const EffectCompileOptions& options, CompiledEffect& out,
                        std::string& error);

    const EffectCompileOptions& Options() const { return m_options; }
    const PreprocessedEffect& Preprocessed() const { return m_preprocessed; }
    const EffectSource& Source() const { return m_source; }
    const MendedHlsl& Mended() const { return m_mended; }
    const std::vector<CompiledParameter>& Parameters() const { return m_parameters; }
    const std::vector<CompiledTechnique>& Techniques() const { return m_techniques; }
    const std::vector<CompiledProgram>& Programs() const { return m_programs; }
    // Every problem, each naming its file and line: states of samplers, then the techniques'.
    const std::vector<std::string>& Errors() const { return m_errors; }
    std::string ErrorText() const;
    int FindParameter(const std::string& name) const;
    bool AnyValidTechnique() const;
    // A problem found later (the device refusing a program) that makes a technique unusable.
    void AddTechniqueError(size_t technique, const std::string& error);

    // Compiles one function of the effect on its own, for example a texture function with
    // "tx_1_0". Messages name the author's lines.
    HlslCompileResult CompileFunction(const std::string& function, const std::string& profile) const;

private:
    void ReadParameters();
    void ReadTechnique(const EffectTechnique& technique);
    void ReadPass(const EffectPass& pass, CompiledTechnique& technique);
    bool Assign(const EffectShaderAssignment& shader, ShaderStage stage, const std::string& where,
                std::vector<int>& programs, std::string& index, std::vector<std::string>& errors);
    int Program(const EffectShaderCompile& compile, ShaderStage stage);

    EffectCompileOptions m_options;
    PreprocessedEffect m_preprocessed;
    EffectSource m_source;
    MendedHlsl m_mended;
    HlslCallGraph m_calls{std::string()};
    std::vector<CompiledParameter> m_parameters;
    std::vector<CompiledTechnique> m_techniques;
    std::vector<CompiledProgram> m_programs;
    std::vector<std::string> m_errors;
};

} // namespace pallomir::fx
