#include "platform/fx/Effect.h"

#include "platform/fx/EntryWrapper.h"
#include "platform/fx/IsolatedHlslCompiler.h"
#include "platform/fx/TextCase.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cctype>

namespace pallomir::fx {
namespace {

void AddError(std::string& errors, const std::string& error)
{
    if (!errors.empty() && errors.back() != '\n') errors += '\n';
    errors += error;
}

// Resolves each assignment; the ones that cannot be resolved add their reasons to errors.
void ResolveAll(const std::vector<EffectState>& assignments, bool inSampler, const std::string& where,
                std::vector<ResolvedState>& resolved, std::string& errors)
{
    for (const EffectState& assignment : assignments) {
        ResolvedState state;
        std::string error;
        if (ResolveEffectState(assignment, inSampler, state, error))
            resolved.push_back(state);
        else
            AddError(errors, where + error);
    }
}

bool Numeric(const EffectValueType& type)
{
    return type.base == EffectValueType::Base::Bool || type.base == EffectValueType::Base::Int ||
           type.base == EffectValueType::Base::Float;
}

unsigned ElementCount(const std::string& arraySize)
{
    if (arraySize.empty()) return 0;
    char* end = nullptr;
    const unsigned long count = std::strtoul(arraySize.c_str(), &end, 10);
    return end && *end == '\0' && count > 0 && count <= 1024 ? static_cast<unsigned>(count) : 1;
}

} // namespace

Effect::~Effect() = default;

std::unique_ptr<Effect> Effect::Create(gfx::Device& device, const std::string& source, std::string& errors,
                                       const EffectIncludeOpener& open)
{
    errors.clear();
    PreprocessedEffect preprocessed;
    if (!PreprocessEffect(source, "", open, {}, preprocessed, errors)) return nullptr;
    auto effect = std::make_unique<Effect>(Key{});
    if (!ParseEffectSource(preprocessed.text, effect->m_source, errors)) return nullptr;
    if (!effect->Build(device, errors)) return nullptr;
    return effect;
}

bool Effect::Build(gfx::Device& device, std::string& errors)
{
    BuildParameters(errors);
    for (const EffectTechnique& technique : m_source.techniques) {
        std::vector<Pass> passes;
        for (const EffectPass& pass : technique.passes) {
            const std::string where = "technique " + technique.name + ", pass " + pass.name + ": ";
            Pass built;
            ResolveAll(pass.states, false, where, built.states, errors);
            std::string error;
            if (!pass.vertexShader.Single().profile.empty() &&
                !(built.vertex = ProgramFor(device, pass.vertexShader.Single(), error)))
                AddError(errors, where + error);
            error.clear();
            if (!pass.pixelShader.Single().profile.empty() &&
                !(built.pixel = ProgramFor(device, pass.pixelShader.Single(), error)))
                AddError(errors, where + error);
            passes.push_back(std::move(built));
        }
        m_techniques.push_back(std::move(passes));
    }
    return errors.empty();
}

void Effect::BuildParameters(std::string& errors)
{
    for (const EffectParameter& declared : m_source.parameters) {
        ParameterData data;
        data.info.name = declared.name;
        data.info.semantic = declared.semantic;
        data.info.type = ParseEffectValueType(declared.type);
        data.info.elements = ElementCount(declared.arraySize);
        data.info.rowMajor = declared.rowMajor;
        data.info.annotations = declared.annotations;
        if (Numeric(data.info.type)) {
            data.value.assign(std::max(1u, data.info.elements) * data.info.type.Components(), 0.0f);
            // The compiler drops the initialisers of globals; they are the parameter's first value.
            const std::vector<float> initial = InitializerNumbers(declared.initializer);
            std::copy_n(initial.begin(), std::min(initial.size(), data.value.size()), data.value.begin());
        }
        ResolveAll(declared.samplerStates, true, "sampler " + declared.name + ": ", data.samplerStates,
                   errors);
        m_byName[data.info.name] = static_cast<int>(m_parameters.size());
        m_parameters.push_back(std::move(data));
    }
}

Effect::Program* Effect::ProgramFor(gfx::Device& device, const EffectShaderCompile& compile,
                                    std::string& errors)
{
    const std::string key = compile.profile + " " + compile.entryPoint + "(" + compile.arguments + ")";
    const auto found = m_programs.find(key);
    if (found != m_programs.end()) return found->second.get();
    std::string source = m_source.hlsl;
    std::string entry = compile.entryPoint;
    if (!compile.arguments.empty()) {
        // Values for uniform parameters go through an entry point of the effect's own.
        entry = "pm_entry_" + std::to_string(m_programs.size());
        std::string wrapper;
        if (!WrapEntryWithArguments(m_source.hlsl, compile.entryPoint, compile.arguments, entry, wrapper,
                                    errors))
            return nullptr;
        source += "\n" + wrapper;
    }
    HlslCompileResult result = CompileHlslIsolated(source, entry, compile.profile);
    if (!result.ok) {
        errors = compile.entryPoint + " (" + compile.profile + "): " + result.errors;
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->info = std::move(result.shader);
    program->shader = program->info.stage == ShaderStage::Vertex
                          ? device.CreateVertexShader(program->info.glsl)
                          : device.CreatePixelShader(program->info.glsl);
    if (!program->shader) {
        errors = compile.entryPoint + ": the device refused the program: " + device.LastError();
        return nullptr;
    }
    Program* raw = program.get();
    m_programs[key] = std::move(program);
    return raw;
}

int Effect::FindParameter(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? -1 : found->second;
}

int Effect::FindParameterBySemantic(const std::string& semantic) const
{
    const std::string wanted = ToUpperAscii(semantic);
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (!m_parameters[i].info.semantic.empty() && ToUpperAscii(m_parameters[i].info.semantic) == wanted)
            return static_cast<int>(i);
    return -1;
}

bool Effect::SetFloats(int handle, const float* values, unsigned count)
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    ParameterData& parameter = m_parameters[handle];
    if (parameter.value.empty()) return false;
    std::copy_n(values, std::min<size_t>(count, parameter.value.size()), parameter.value.begin());
    return true;
}

bool Effect::GetFloats(int handle, float* values, unsigned count) const
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    const ParameterData& parameter = m_parameters[handle];
    if (parameter.value.empty()) return false;
    std::copy_n(parameter.value.begin(), std::min<size_t>(count, parameter.value.size()), values);
    return true;
}

bool Effect::SetTexture(int handle, gfx::Texture* texture)
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    ParameterData& parameter = m_parameters[handle];
    if (parameter.info.type.base != EffectValueType::Base::Texture) return false;
    parameter.texture = texture;
    return true;
}

bool Effect::SetTechnique(int index)
{
    if (index < 0 || index >= TechniqueCount()) return false;
    m_technique = index;
    return true;
}

unsigned Effect::Begin()
{
    m_pass = -1;
    return m_techniques.empty() ? 0u : static_cast<unsigned>(m_techniques[m_technique].size());
}

bool Effect::BeginPass(unsigned pass, IEffectStateSink& sink)
{
    if (m_techniques.empty() || pass >= m_techniques[m_technique].size()) return false;
    m_pass = static_cast<int>(pass);
    const Pass& current = m_techniques[m_technique][pass];
    for (const ResolvedState& state : current.states)
        ApplyState(state, sink);
    sink.SetVertexShader(current.vertex ? current.vertex->shader.get() : nullptr);
    sink.SetPixelShader(current.pixel ? current.pixel->shader.get() : nullptr);
    for (const Program* program : {current.vertex, current.pixel}) {
        if (!program) continue;
        for (const SamplerInfo& sampler : program->info.samplers) {
            const int handle = FindParameter(sampler.name);
            if (handle >= 0) ApplySampler(m_parameters[handle], sampler.stage, sink);
        }
    }
    CommitChanges(sink);
    return true;
}

void Effect::CommitChanges(IEffectStateSink& sink)
{
    if (m_pass < 0) return;
    const Pass& current = m_techniques[m_technique][m_pass];
    if (current.vertex) Upload(*current.vertex, true, sink);
    if (current.pixel) Upload(*current.pixel, false, sink);
}

gfx::Texture* Effect::TextureNamed(const std::string& name) const
{
    const int handle = FindParameter(name);
    return handle >= 0 ? m_parameters[handle].texture : nullptr;
}

void Effect::ApplyState(const ResolvedState& state, IEffectStateSink& sink)
{
    switch (state.target) {
    case ResolvedState::Target::Render:
        sink.SetRenderState(state.state, state.value);
        break;
    case ResolvedState::Target::TextureStage:
        sink.SetTextureStageState(state.stage, state.state, state.value);
        break;
    case ResolvedState::Target::Sampler:
        sink.SetSamplerState(state.stage, state.state, state.value);
        break;
    case ResolvedState::Target::Texture:
        sink.SetTexture(state.stage, TextureNamed(state.reference));
        break;
    case ResolvedState::Target::SamplerBinding: {
        const int handle = FindParameter(state.reference);
        if (handle >= 0) ApplySampler(m_parameters[handle], state.stage, sink);
        break;
    }
    }
}

void Effect::ApplySampler(const ParameterData& sampler, std::uint32_t stage, IEffectStateSink& sink)
{
    for (const ResolvedState& state : sampler.samplerStates) {
        if (state.target == ResolvedState::Target::Texture)
            sink.SetTexture(stage, TextureNamed(state.reference));
        else
            sink.SetSamplerState(stage, state.state, state.value);
    }
}

void Effect::Upload(const Program& program, bool vertex, IEffectStateSink& sink)
{
    RegisterFile& registers = vertex ? m_vertexRegisters : m_pixelRegisters;
    for (const ConstantInfo& constant : program.info.constants) {
        const int handle = FindParameter(constant.name);
        if (handle < 0 || m_parameters[handle].value.empty()) continue;
        if (constant.firstRegister + constant.registerCount > 256) continue;
        PlaceParameter(m_parameters[handle], constant, registers);
        const float* first = registers.data() + constant.firstRegister * 4;
        if (vertex)
            sink.SetVertexShaderConstantF(constant.firstRegister, first, constant.registerCount);
        else
            sink.SetPixelShaderConstantF(constant.firstRegister, first, constant.registerCount);
    }
}

// Arrays start each element in a register of its own; a matrix takes a register per column
// (per row when row-major); a scalar or vector outside an array may start inside a register.
void Effect::PlaceParameter(const ParameterData& parameter, const ConstantInfo& constant,
                            RegisterFile& registers) const
{
    const EffectValueType& type = parameter.info.type;
    const unsigned elements = std::max(1u, parameter.info.elements);
    const bool rowMajor = constant.rowMajor; // as the compiler laid it out (#pragma pack_matrix too)
    const unsigned perElement = type.IsMatrix() ? (rowMajor ? type.rows : type.columns) : 1;
    const float* value = parameter.value.data();
    for (unsigned e = 0; e < elements; ++e, value += type.Components()) {
        const unsigned base = constant.firstRegister + e * perElement;
        if (base + perElement > constant.firstRegister + constant.registerCount) break;
        if (!type.IsMatrix()) {
            const unsigned start = parameter.info.elements ? 0 : constant.component;
            for (unsigned c = 0; c < type.columns && start + c < 4; ++c)
                registers[base * 4 + start + c] = value[c];
            continue;
        }
        for (unsigned r = 0; r < type.rows; ++r)
            for (unsigned c = 0; c < type.columns; ++c) {
                const float v = value[r * type.columns + c];
                if (rowMajor)
                    registers[(base + r) * 4 + c] = v;
                else
                    registers[(base + c) * 4 + r] = v;
            }
    }
}

} // namespace pallomir::fx
