#pragma once
// An effect made from fx_2_0 source: parameters set by handle, techniques of passes that set
// their states, shaders, textures and constants through an IEffectStateSink. Shader functions
// compile in a child process (IsolatedHlslCompiler.h); the device programs are made when the
// effect is created, so create effects on the thread that owns the device.
#include "platform/fx/EffectPreprocessor.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/EffectStateSink.h"
#include "platform/fx/EffectStateTable.h"
#include "platform/fx/EffectValueType.h"
#include "platform/fx/HlslCompiler.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::gfx {
class Device;
}

namespace pallomir::fx {

struct EffectParameterInfo {
    std::string name;
    std::string semantic;
    EffectValueType type;
    unsigned elements = 0; // 0 when the parameter is no array
    bool rowMajor = false;
    std::vector<EffectAnnotation> annotations;
};

class Effect {
    struct Key {}; // only Create makes effects

public:
    explicit Effect(Key) {}
    // Null with every problem found (structure, states, compiler messages) in errors.
    // `#include` lines take their files from `open`.
    static std::unique_ptr<Effect> Create(gfx::Device& device, const std::string& source, std::string& errors,
                                          const EffectIncludeOpener& open = {});
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Parameters by index; the finders answer -1 when there is none.
    int ParameterCount() const { return static_cast<int>(m_parameters.size()); }
    const EffectParameterInfo& Parameter(int handle) const { return m_parameters.at(handle).info; }
    int FindParameter(const std::string& name) const;
    int FindParameterBySemantic(const std::string& semantic) const; // any letter case
    // Numbers in declaration order: matrices row by row (as D3DX matrices are stored), array
    // elements one after another, flags and integers as floats. False for texture, sampler or
    // string parameters and unknown handles; extra numbers are ignored.
    bool SetFloats(int handle, const float* values, unsigned count);
    bool GetFloats(int handle, float* values, unsigned count) const;
    bool SetTexture(int handle, gfx::Texture* texture);

    int TechniqueCount() const { return static_cast<int>(m_techniques.size()); }
    const EffectTechnique& Technique(int index) const { return m_source.techniques.at(index); }
    bool SetTechnique(int index);
    int CurrentTechnique() const { return m_technique; }
    // The number of passes of the current technique.
    unsigned Begin();
    bool BeginPass(unsigned pass, IEffectStateSink& sink);
    // Sends the parameters changed since BeginPass to the pass's shaders.
    void CommitChanges(IEffectStateSink& sink);
    void EndPass() { m_pass = -1; }
    void End() { m_pass = -1; }

private:
    struct Program {
        CompiledShader info;
        std::unique_ptr<gfx::Shader> shader;
    };
    struct Pass {
        Program* vertex = nullptr;
        Program* pixel = nullptr;
        std::vector<ResolvedState> states;
    };
    struct ParameterData {
        EffectParameterInfo info;
        std::vector<float> value;
        gfx::Texture* texture = nullptr;
        std::vector<ResolvedState> samplerStates;
    };
    using RegisterFile = std::array<float, 256 * 4>;

    bool Build(gfx::Device& device, std::string& errors);
    void BuildParameters(std::string& errors);
    Program* ProgramFor(gfx::Device& device, const EffectShaderCompile& compile, std::string& errors);
    void ApplyState(const ResolvedState& state, IEffectStateSink& sink);
    void ApplySampler(const ParameterData& sampler, std::uint32_t stage, IEffectStateSink& sink);
    void Upload(const Program& program, bool vertex, IEffectStateSink& sink);
    void PlaceParameter(const ParameterData& parameter, const ConstantInfo& constant,
                        RegisterFile& registers) const;
    gfx::Texture* TextureNamed(const std::string& name) const;

    EffectSource m_source;
    std::vector<ParameterData> m_parameters;
    std::map<std::string, int> m_byName;
    std::map<std::string, std::unique_ptr<Program>> m_programs;
    std::vector<std::vector<Pass>> m_techniques;
    int m_technique = 0;
    int m_pass = -1;
    RegisterFile m_vertexRegisters{};
    RegisterFile m_pixelRegisters{};
};

} // namespace pallomir::fx
