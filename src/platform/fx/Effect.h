#pragma once
// An effect made from fx_2_0 source on a device, with the operations the engine expects of a
// D3DX effect: parameters set and read by handle, techniques validated and chosen, and
// passes (Begin, BeginPass, CommitChanges, EndPass, End) whose render states, transforms,
// lights, material, shaders, textures and constants go through an IEffectStateSink, as
// D3DX effects go through a state manager.
//
// Loading preprocesses, reads and compiles the file (CompiledEffect.h). A technique that
// fails is kept and marked invalid with its reasons, so that a player can pick one that
// works (ValidateTechnique, FindNextValidTechnique); an effect is refused only when it
// cannot be read or none of its techniques works. The device programs are made when the
// effect is created: create effects on the thread that owns the device.
#include "platform/fx/CompiledEffect.h"
#include "platform/fx/EffectStateSink.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::gfx {
class Device;
class Shader;
class Texture;
} // namespace pallomir::gfx

namespace pallomir::fx {

class TextureShader;

struct EffectParameterInfo {
    std::string name;
    std::string semantic;
    std::string typeName; // as written: "float4x4", "texture2D", "matrix<float, 3, 3>"
    EffectValueType type;
    unsigned elements = 0; // 0 when the parameter is no array
    bool rowMajor = false;
    bool shared = false;
    std::vector<EffectAnnotation> annotations;
};

class Effect {
    struct Key {}; // only Create makes effects

public:
    explicit Effect(Key) {}
    // Null when the effect cannot be used (the file cannot be read, or no technique works),
    // with every problem in errors; otherwise errors holds the problems of the techniques
    // that do not work (empty when all do).
    static std::unique_ptr<Effect> Create(gfx::Device& device, const std::string& source, std::string& errors,
                                          const EffectCompileOptions& options = {});
    static std::unique_ptr<Effect> Create(gfx::Device& device, CompiledEffect compiled, std::string& errors);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const CompiledEffect& Compilation() const { return m_compiled; }

    // ---- parameters, by index; the finders answer -1 when there is none.
    int ParameterCount() const { return static_cast<int>(m_parameters.size()); }
    const EffectParameterInfo& Parameter(int handle) const { return m_parameters.at(handle).info; }
    int FindParameter(const std::string& name) const;
    int FindParameterBySemantic(const std::string& semantic) const; // any letter case
    // An annotation of a parameter by name (any letter case); null when there is none.
    const EffectAnnotation* FindAnnotation(int handle, const std::string& name) const;

    // Numbers in declaration order: matrices row by row (as D3DX matrices are stored), array
    // elements one after another, flags and integers as floats. False for texture, sampler or
    // string parameters and unknown handles; extra numbers are ignored.
    bool SetFloats(int handle, const float* values, unsigned count);
    bool GetFloats(int handle, float* values, unsigned count) const;
    bool SetFloat(int handle, float value) { return SetFloats(handle, &value, 1); }
    bool SetInt(int handle, int value);
    bool SetBool(int handle, bool value) { return SetInt(handle, value ? 1 : 0); }
    bool GetFloat(int handle, float& value) const { return GetFloats(handle, &value, 1); }
    bool GetInt(int handle, int& value) const;
    bool GetBool(int handle, bool& value) const;
    bool SetMatrix(int handle, const gfx::Matrix& matrix) { return SetFloats(handle, &matrix.m[0][0], 16); }
    bool GetMatrix(int handle, gfx::Matrix& matrix) const { return GetFloats(handle, &matrix.m[0][0], 16); }
    // The value as D3DX keeps it in memory: 4 bytes a component, flags and integers as
    // 32-bit integers, floats as floats. ValueSize is 0 for textures, samplers and strings.
    size_t ValueSize(int handle) const;
    bool SetValue(int handle, const void* bytes, size_t size);
    bool GetValue(int handle, void* bytes, size_t size) const;
    bool SetString(int handle, const std::string& text);
    bool GetString(int handle, std::string& text) const;
    bool SetTexture(int handle, gfx::Texture* texture);
    gfx::Texture* GetTexture(int handle) const;

    // ---- techniques
    int TechniqueCount() const { return static_cast<int>(m_compiled.Techniques().size()); }
    const CompiledTechnique& Technique(int index) const { return m_compiled.Techniques().at(index); }
    int FindTechnique(const std::string& name) const;
    // Whether the technique can be used; its reasons are in Technique(index).errors.
    bool ValidateTechnique(int index) const;
    // The first valid technique after `after` (-1: from the start); -1 when there is none.
    int FindNextValidTechnique(int after = -1) const;
    bool SetTechnique(int index);
    int CurrentTechnique() const { return m_technique; }
    // The vertex inputs of a pass's vertex shader (for a vertex declaration); empty without
    // one. Where an array of shaders chooses, those of its first element.
    std::vector<VertexInputInfo> PassVertexInputs(int technique, unsigned pass) const;

    // ---- drawing: the number of passes of the current technique (0 for an invalid one).
    unsigned Begin();
    bool BeginPass(unsigned pass, IEffectStateSink& sink);
    // Sends the parameters changed since BeginPass to the pass's shaders and samplers.
    void CommitChanges(IEffectStateSink& sink);
    void EndPass() { m_pass = -1; }
    void End() { m_pass = -1; }

    // ---- texture functions: a function of this effect compiled as a texture shader
    // ("tx_1_0"), its constants taken from the parameters' current values. Null with the
    // compiler's messages in errors.
    std::unique_ptr<TextureShader> CreateTextureShader(const std::string& function,
                                                       std::string& errors) const;

private:
    struct Program {
        const CompiledProgram* compiled = nullptr;
        std::unique_ptr<gfx::Shader> shader;
    };
    struct ParameterData {
        EffectParameterInfo info;
        std::vector<float> value;
        std::string text; // string parameters
        gfx::Texture* texture = nullptr;
        const CompiledParameter* compiled = nullptr;
    };
    using RegisterFile = std::array<float, 256 * 4>;

    bool Build(gfx::Device& device, std::string& errors);
    void BuildParameters();
    const Program* Chosen(const std::vector<int>& programs, const std::string& index) const;
    void ApplyState(const ResolvedState& state, IEffectStateSink& sink);
    void ApplyLight(const ResolvedState& state);
    void ApplyMaterial(const ResolvedState& state);
    void ApplyConstants(const ResolvedState& state, IEffectStateSink& sink) const;
    void ApplySamplers(IEffectStateSink& sink);
    void ApplySampler(const ParameterData& sampler, std::uint32_t stage, IEffectStateSink& sink);
    std::uint32_t StateValue(const ResolvedState& state) const;
    std::vector<float> StateNumbers(const ResolvedState& state) const;
    void Upload(const Program& program, bool vertex, IEffectStateSink& sink);
    void PlaceParameter(const ParameterData& parameter, const ConstantInfo& constant,
                        RegisterFile& registers) const;
    gfx::Texture* TextureNamed(const std::string& name) const;

    gfx::Device* m_device = nullptr;
    CompiledEffect m_compiled;
    std::vector<ParameterData> m_parameters;
    std::map<std::string, int> m_byName;
    std::vector<Program> m_programs; // as the compilation numbers them
    int m_technique = 0;
    int m_pass = -1;
    const Program* m_vertex = nullptr; // those of the pass begun
    const Program* m_pixel = nullptr;
    std::map<std::uint32_t, gfx::Light> m_lights; // as passes have set them
    gfx::Material m_material;
    RegisterFile m_vertexRegisters{};
    RegisterFile m_pixelRegisters{};
};

} // namespace pallomir::fx
