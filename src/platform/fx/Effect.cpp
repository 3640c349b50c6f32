/*
 * Runs compiled shader effects: it holds the parameter values, selects a technique and turns a
 * pass into calls on a state sink. Creation compiles the source, makes a device shader for each
 * program that compiled, and marks the techniques whose programs the device refused. Drawing goes
 * through Begin, then BeginPass, which sends states, shaders, samplers and constants;
 * CommitChanges sends the constants again when parameters change inside the pass. Bool, int and
 * float values are all stored as floats, a matrix row by row, and are converted when a state, a
 * shader register or a caller needs another form. Parameter handles are indexes into one list, and
 * -1 means not found.
 */
#include "platform/fx/Effect.h"

#include "platform/fx/TextCase.h"
#include "platform/fx/TextureShader.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pallomir::fx {
namespace {

// Decides which parameters get float storage in BuildParameters. The others keep an empty `value`,
// which the accessors and the upload test to turn them away.
bool Numeric(const EffectValueType& type)
{
    return type.base == EffectValueType::Base::Bool || type.base == EffectValueType::Base::Int ||
           type.base == EffectValueType::Base::Float;
}

// Copies the bit pattern rather than converting the number, so 1.0f becomes 0x3F800000. Float
// states travel through 32-bit state values in this form.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Packs red, green, blue, alpha floats into a word with alpha in the top byte. Each is clamped to
// 0..1 and rounded; a missing alpha counts as opaque. {1, 0.5, 0} gives 0xFFFF8000, since 0.5 *
// 255 + 0.5 is 128.
std::uint32_t ColourBits(const std::vector<float>& rgba)
{
    const auto byte = [&](size_t i, float fallback) {
        const float v = i < rgba.size() ? rgba[i] : fallback;
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return byte(3, 1.0f) << 24 | byte(0, 0.0f) << 16 | byte(1, 0.0f) << 8 | byte(2, 0.0f);
}

// Components that are absent become 0, alpha included, unlike in ColourBits, where a missing alpha
// is 1.
gfx::ColorValue Colour(const std::vector<float>& v)
{
    gfx::ColorValue c;
    c.r = v.size() > 0 ? v[0] : 0;
    c.g = v.size() > 1 ? v[1] : 0;
    c.b = v.size() > 2 ? v[2] : 0;
    c.a = v.size() > 3 ? v[3] : 0;
    return c;
}

gfx::Vector3 Vector(const std::vector<float>& v)
{
    return {v.size() > 0 ? v[0] : 0, v.size() > 1 ? v[1] : 0, v.size() > 2 ? v[2] : 0};
}

float First(const std::vector<float>& v)
{
    return v.empty() ? 0.0f : v[0];
}

} // namespace

Effect::~Effect() = default;

std::unique_ptr<Effect> Effect::Create(gfx::Device& device, const std::string& source, std::string& errors,
                                       const EffectCompileOptions& options)
{
    // Cleared first so that text left from an earlier call is not taken for this one's.
    errors.clear();
    CompiledEffect compiled;
    if (!CompiledEffect::Compile(source, options, compiled, errors)) return nullptr;
    return Create(device, std::move(compiled), errors);
}

std::unique_ptr<Effect> Effect::Create(gfx::Device& device, CompiledEffect compiled, std::string& errors)
{
    auto effect = std::make_unique<Effect>(Key{});
    effect->m_device = &device;
    // The compiled effect must be in its final place before Build runs, because Build keeps
    // pointers to its programs and parameters.
    effect->m_compiled = std::move(compiled);
    const bool usable = effect->Build(device, errors);
    // `errors` may hold text even when an effect is returned: one broken technique does not stop
    // the others from being used.
    return usable ? std::move(effect) : nullptr;
}

bool Effect::Build(gfx::Device& device, std::string& errors)
{
    BuildParameters();
    // One entry per program, at the same index; an empty string means the device did not refuse
    // it.
    std::vector<std::string> refused(m_compiled.Programs().size());
    // Sized once before the loop, so the pointers to its elements that Chosen hands out stay
    // valid.
    m_programs.resize(m_compiled.Programs().size());
    for (size_t i = 0; i < m_programs.size(); ++i) {
        const CompiledProgram& compiled = m_compiled.Programs()[i];
        m_programs[i].compiled = &compiled;
        // A program that did not compile keeps a null shader and gets no refusal text here, as its
        // failure is the compiler's to report.
        if (!compiled.result.ok) continue;
        m_programs[i].shader = compiled.stage == ShaderStage::Vertex
                                   ? device.CreateVertexShader(compiled.result.shader.glsl)
                                   : device.CreatePixelShader(compiled.result.shader.glsl);
        if (!m_programs[i].shader)
            refused[i] = compiled.compile.entryPoint + " (" + compiled.compile.profile +
                         "): the device refused the program: " + device.LastError();
    }
    // A program the device refuses makes its techniques unusable like a compile error.
    for (size_t t = 0; t < m_compiled.Techniques().size(); ++t) {
        const CompiledTechnique& technique = m_compiled.Techniques()[t];
        // A pass lists its candidate programs by index, and a negative index stands for no
        // program. One refused candidate is enough to mark the technique, even if the pass would
        // choose another at draw time.
        for (const CompiledPass& pass : technique.passes)
            for (const std::vector<int>* programs : {&pass.vertexPrograms, &pass.pixelPrograms})
                for (const int p : *programs)
                    if (p >= 0 && !refused[static_cast<size_t>(p)].empty()) {
                        const std::string error = pass.where + ": technique " + technique.name + ", pass " +
                                                  pass.name + ": " + refused[static_cast<size_t>(p)];
                        m_compiled.AddTechniqueError(t, error);
                    }
    }
    // Read after the loop above so that the device's refusals are part of the text.
    errors = m_compiled.ErrorText();
    // With no valid technique the search gives -1, which becomes 0 to keep the index from going
    // negative; Begin validates it again before use.
    m_technique = std::max(0, FindNextValidTechnique());
    // An effect that declares no techniques is still usable, for its parameters and texture shader
    // functions; one that declares some needs at least one valid.
    return m_compiled.Techniques().empty() || FindNextValidTechnique() >= 0;
}

void Effect::BuildParameters()
{
    for (const CompiledParameter& compiled : m_compiled.Parameters()) {
        ParameterData data;
        // Points into m_compiled, which therefore must not be replaced or resized while the
        // parameters exist.
        data.compiled = &compiled;
        const EffectParameter& declared = compiled.declared;
        data.info.name = declared.name;
        data.info.semantic = declared.semantic;
        data.info.typeName = declared.type;
        data.info.type = compiled.type;
        data.info.elements = compiled.elements;
        data.info.rowMajor = declared.rowMajor;
        data.info.shared = declared.shared;
        data.info.annotations = declared.annotations;
        if (Numeric(data.info.type)) {
            // `elements` is 0 for a parameter that is not an array, hence the minimum of one. An
            // array of three float4x4 gets 3 * 16 = 48 floats, all zero until initialised.
            data.value.assign(std::max(1u, data.info.elements) * data.info.type.Components(), 0.0f);
            // The compiler drops the initialisers of globals; they are the parameter's first value.
            const std::vector<float> initial = InitializerNumbers(declared.initializer);
            // The shorter length wins: a short initialiser leaves the remaining components at
            // zero, and surplus numbers are dropped.
            std::copy_n(initial.begin(), std::min(initial.size(), data.value.size()), data.value.begin());
        }
        if (data.info.type.base == EffectValueType::Base::String) {
            // Takes what lies between the first and the last quote, without decoding escapes. If
            // there is no pair of quotes, the text is left as it was.
            const size_t open = declared.initializer.find('"');
            const size_t close = declared.initializer.rfind('"');
            if (open != std::string::npos && close > open)
                data.text = declared.initializer.substr(open + 1, close - open - 1);
        }
        // Recorded before the push, when the list's size is the index the new parameter is about
        // to get. With a repeated name the later parameter wins the lookup, while the earlier one
        // stays reachable by handle.
        m_byName[data.info.name] = static_cast<int>(m_parameters.size());
        m_parameters.push_back(std::move(data));
    }
}

// ---- parameters

int Effect::FindParameter(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? -1 : found->second;
}

int Effect::FindParameterBySemantic(const std::string& semantic) const
{
    // Semantics are compared without regard to ASCII case, and the first match in declaration
    // order wins. Parameters without a semantic are passed over, so an empty request finds
    // nothing.
    const std::string wanted = ToUpperAscii(semantic);
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (!m_parameters[i].info.semantic.empty() && ToUpperAscii(m_parameters[i].info.semantic) == wanted)
            return static_cast<int>(i);
    return -1;
}

const EffectAnnotation* Effect::FindAnnotation(int handle, const std::string& name) const
{
    // The pointer returned below refers to the effect's own annotation list and must not outlive
    // the effect.
    if (handle < 0 || handle >= ParameterCount()) return nullptr;
    const std::string wanted = ToLowerAscii(name);
    for (const EffectAnnotation& annotation : m_parameters[handle].info.annotations)
        if (ToLowerAscii(annotation.name) == wanted) return &annotation;
    return nullptr;
}

bool Effect::SetFloats(int handle, const float* values, unsigned count)
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    ParameterData& parameter = m_parameters[handle];
    // Strings, textures and samplers have no float storage and are refused here.
    if (parameter.value.empty()) return false;
    // Writes a prefix: surplus input is ignored, and a shorter input leaves the later components
    // as they were. Both count as success, so callers cannot detect a size mismatch from the
    // result.
    std::copy_n(values, std::min<size_t>(count, parameter.value.size()), parameter.value.begin());
    return true;
}

bool Effect::GetFloats(int handle, float* values, unsigned count) const
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    const ParameterData& parameter = m_parameters[handle];
    if (parameter.value.empty()) return false;
    // Copies no more than the parameter holds; the rest of the caller's buffer is left untouched.
    std::copy_n(parameter.value.begin(), std::min<size_t>(count, parameter.value.size()), values);
    return true;
}

bool Effect::SetInt(int handle, int value)
{
    // Only the first component is set, and it is stored as a float. Integers beyond 2^24 may be
    // rounded: 16777217 is kept as 16777216.
    const float f = static_cast<float>(value);
    return SetFloats(handle, &f, 1);
}

bool Effect::GetInt(int handle, int& value) const
{
    float f = 0;
    if (!GetFloats(handle, &f, 1)) return false;
    // The fraction is cut off toward zero, so a stored 2.7 reads as 2 and -2.7 as -2. On failure
    // `value` is not written.
    value = static_cast<int>(f);
    return true;
}

bool Effect::GetBool(int handle, bool& value) const
{
    float f = 0;
    if (!GetFloats(handle, &f, 1)) return false;
    value = f != 0.0f;
    return true;
}

size_t Effect::ValueSize(int handle) const
{
    // A bad handle and a parameter without numeric storage both report 0, which SetValue and
    // GetValue rely on to reject them.
    if (handle < 0 || handle >= ParameterCount()) return 0;
    return m_parameters[handle].value.size() * 4;
}

bool Effect::SetValue(int handle, const void* bytes, size_t size)
{
    // The size must match exactly, unlike in SetFloats. Refusing 0 also covers bad handles, for
    // which ValueSize gives 0, so the indexing below stays in range.
    if (size == 0 || size != ValueSize(handle)) return false;
    ParameterData& parameter = m_parameters[handle];
    // Int and bool parameters are exchanged as 32-bit integers although they are stored as floats.
    const bool integers = parameter.info.type.base != EffectValueType::Base::Float;
    for (size_t i = 0; i < parameter.value.size(); ++i) {
        std::uint32_t word = 0;
        // Copied through a local word because the caller's bytes need not be aligned for 32-bit
        // access.
        std::memcpy(&word, static_cast<const char*>(bytes) + 4 * i, 4);
        // An integer word is converted by value, so 3 is stored as 3.0f; a float word keeps its
        // bit pattern.
        parameter.value[i] = integers ? static_cast<float>(static_cast<std::int32_t>(word)) : BitsFloat(word);
    }
    return true;
}

bool Effect::GetValue(int handle, void* bytes, size_t size) const
{
    if (size == 0 || size != ValueSize(handle)) return false;
    const ParameterData& parameter = m_parameters[handle];
    const bool integers = parameter.info.type.base != EffectValueType::Base::Float;
    for (size_t i = 0; i < parameter.value.size(); ++i) {
        const float v = parameter.value[i];
        // The reverse of SetValue: integer types are truncated toward zero before being written,
        // floats go out bit for bit.
        const std::uint32_t word =
            integers ? static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) : FloatBits(v);
        std::memcpy(static_cast<char*>(bytes) + 4 * i, &word, 4);
    }
    return true;
}

bool Effect::SetString(int handle, const std::string& text)
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    ParameterData& parameter = m_parameters[handle];
    if (parameter.info.type.base != EffectValueType::Base::String) return false;
    parameter.text = text;
    return true;
}

bool Effect::GetString(int handle, std::string& text) const
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    const ParameterData& parameter = m_parameters[handle];
    if (parameter.info.type.base != EffectValueType::Base::String) return false;
    text = parameter.text;
    return true;
}

bool Effect::SetTexture(int handle, gfx::Texture* texture)
{
    if (handle < 0 || handle >= ParameterCount()) return false;
    ParameterData& parameter = m_parameters[handle];
    if (parameter.info.type.base != EffectValueType::Base::Texture) return false;
    // Seen by the sink at the next BeginPass: CommitChanges sends constants, not textures.
    parameter.texture = texture;
    return true;
}

gfx::Texture* Effect::GetTexture(int handle) const
{
    return handle >= 0 && handle < ParameterCount() ? m_parameters[handle].texture : nullptr;
}

// ---- techniques

int Effect::FindTechnique(const std::string& name) const
{
    // Names must match exactly, case included, and the first technique of that name is returned.
    for (int i = 0; i < TechniqueCount(); ++i)
        if (Technique(i).name == name) return i;
    return -1;
}

bool Effect::ValidateTechnique(int index) const
{
    return index >= 0 && index < TechniqueCount() && Technique(index).Valid();
}

int Effect::FindNextValidTechnique(int after) const
{
    // The search starts behind `after`, so passing the last result steps through the valid
    // techniques; a negative `after` starts at 0.
    for (int i = std::max(0, after + 1); i < TechniqueCount(); ++i)
        if (ValidateTechnique(i)) return i;
    return -1;
}

bool Effect::SetTechnique(int index)
{
    // Checks the range alone. A technique with errors can be selected, but Begin then reports 0
    // passes and BeginPass fails.
    if (index < 0 || index >= TechniqueCount()) return false;
    m_technique = index;
    return true;
}

std::vector<VertexInputInfo> Effect::PassVertexInputs(int technique, unsigned pass) const
{
    if (technique < 0 || technique >= TechniqueCount() || pass >= Technique(technique).passes.size())
        return {};
    const std::vector<int>& programs = Technique(technique).passes[pass].vertexPrograms;
    // Where the pass chooses among several vertex programs, the first one stands for all; the
    // parameter that makes the choice is not consulted.
    if (programs.empty() || programs[0] < 0) return {};
    return m_compiled.Programs()[static_cast<size_t>(programs[0])].result.shader.inputs;
}

// ---- drawing

unsigned Effect::Begin()
{
    // No pass is current until BeginPass, and until then CommitChanges does nothing.
    m_pass = -1;
    if (!ValidateTechnique(m_technique)) return 0;
    return static_cast<unsigned>(Technique(m_technique).passes.size());
}

const Effect::Program* Effect::Chosen(const std::vector<int>& programs, const std::string& index) const
{
    size_t choice = 0;
    if (!index.empty()) {
        // Stays 0 when the index parameter is missing or has no numbers, which selects the first
        // program.
        float value = 0;
        GetFloats(FindParameter(index), &value, 1);
        // Clamped to the list, then truncated: with four programs, 2.9 selects 2, 7 selects 3 and
        // -1 selects 0.
        choice = static_cast<size_t>(std::clamp(value, 0.0f, static_cast<float>(programs.size() - 1)));
    }
    // Covers an empty list as well as an entry that stands for no program; the caller then sets a
    // null shader.
    if (choice >= programs.size() || programs[choice] < 0) return nullptr;
    return &m_programs[static_cast<size_t>(programs[choice])];
}

bool Effect::BeginPass(unsigned pass, IEffectStateSink& sink)
{
    if (!ValidateTechnique(m_technique) || pass >= Technique(m_technique).passes.size()) return false;
    // Set before the CommitChanges call below, which returns at once while no pass is current.
    m_pass = static_cast<int>(pass);
    const CompiledPass& current = Technique(m_technique).passes[pass];
    // Light and material states only change the effect's own copies, so these flags record whether
    // the copies must be sent after the loop.
    bool lights = false, material = false;
    for (const ResolvedState& state : current.states) {
        lights = lights || state.target == ResolvedState::Target::Light;
        material = material || state.target == ResolvedState::Target::Material;
        ApplyState(state, sink);
    }
    // Sends each light gathered so far, including those set by earlier passes, not just the ones
    // this pass touched.
    if (lights)
        for (const auto& [index, light] : m_lights)
            sink.SetLight(index, light);
    if (material) sink.SetMaterial(m_material);
    // The choice is made once per pass. Changing the index parameter later affects the next
    // BeginPass, not CommitChanges.
    m_vertex = Chosen(current.vertexPrograms, current.vertexIndex);
    m_pixel = Chosen(current.pixelPrograms, current.pixelIndex);
    sink.SetVertexShader(m_vertex ? m_vertex->shader.get() : nullptr);
    sink.SetPixelShader(m_pixel ? m_pixel->shader.get() : nullptr);
    // Comes after the pass's states, so a sampler's own settings replace what the pass set for the
    // same stage.
    ApplySamplers(sink);
    CommitChanges(sink);
    return true;
}

void Effect::CommitChanges(IEffectStateSink& sink)
{
    // Constants are uploaded for the programs the current pass chose, so a pass must have begun.
    if (m_pass < 0) return;
    if (m_vertex) Upload(*m_vertex, true, sink);
    if (m_pixel) Upload(*m_pixel, false, sink);
}

void Effect::ApplySamplers(IEffectStateSink& sink)
{
    // A vertex program's samplers are numbered from their own base, which keeps them from
    // colliding with pixel sampler stages.
    for (const Program* program : {m_vertex, m_pixel}) {
        if (!program) continue;
        const bool vertex = program->compiled->stage == ShaderStage::Vertex;
        for (const SamplerInfo& sampler : program->compiled->result.shader.samplers) {
            const int handle = FindParameter(sampler.name);
            if (handle >= 0)
                ApplySampler(m_parameters[handle],
                             vertex ? gfx::kVertexSamplerBase + sampler.stage : sampler.stage, sink);
        }
    }
}

gfx::Texture* Effect::TextureNamed(const std::string& name) const
{
    const int handle = FindParameter(name);
    return handle >= 0 ? m_parameters[handle].texture : nullptr;
}

// A state's value as the device keeps it, from the parameter it names when it names one.
std::uint32_t Effect::StateValue(const ResolvedState& state) const
{
    if (state.reference.empty()) return state.value;
    const int handle = FindParameter(state.reference);
    // A reference to an unknown parameter, or to one without numbers, yields 0 rather than leaving
    // the state unset.
    if (handle < 0 || m_parameters[handle].value.empty()) return 0;
    const std::vector<float>& value = m_parameters[handle].value;
    switch (state.conversion) {
    case ResolvedState::Conversion::Float:
        return FloatBits(value[0]);
    case ResolvedState::Conversion::Colour:
        // Three or more components are packed as a colour; fewer means that the first number
        // already is the packed value.
        return value.size() >= 3 ? ColourBits(value)
                                 : static_cast<std::uint32_t>(static_cast<std::int64_t>(value[0]));
    default:
        // Goes through a 64-bit integer so that the whole 32-bit range survives: 4278190080.0
        // becomes 0xFF000000, and -1.0 wraps to 0xFFFFFFFF.
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(value[0]));
    }
}

std::vector<float> Effect::StateNumbers(const ResolvedState& state) const
{
    if (state.reference.empty()) return state.numbers;
    const int handle = FindParameter(state.reference);
    // An unknown parameter gives an empty list, which the callers fill up with zeros or ignore.
    return handle >= 0 ? m_parameters[handle].value : std::vector<float>();
}

void Effect::ApplyState(const ResolvedState& state, IEffectStateSink& sink)
{
    using Target = ResolvedState::Target;
    switch (state.target) {
    case Target::Render:
        sink.SetRenderState(state.state, StateValue(state));
        break;
    case Target::TextureStage:
        sink.SetTextureStageState(state.stage, state.state, StateValue(state));
        break;
    case Target::Sampler:
        sink.SetSamplerState(state.stage, state.state, StateValue(state));
        break;
    case Target::Texture:
        sink.SetTexture(state.stage, TextureNamed(state.reference));
        break;
    case Target::SamplerBinding: {
        // Applies the named sampler's whole list of states to the stage given by the pass.
        const int handle = FindParameter(state.reference);
        if (handle >= 0) ApplySampler(m_parameters[handle], state.stage, sink);
        break;
    }
    case Target::Transform: {
        const std::vector<float> numbers = StateNumbers(state);
        gfx::Matrix matrix;
        // With fewer than 16 numbers the matrix stays as its constructor made it, and is still
        // sent.
        if (numbers.size() >= 16) std::memcpy(&matrix.m[0][0], numbers.data(), sizeof matrix.m);
        sink.SetTransform(state.state, matrix);
        break;
    }
    case Target::Light:
        ApplyLight(state);
        break;
    case Target::LightEnable:
        sink.LightEnable(state.stage, StateValue(state) != 0);
        break;
    case Target::Material:
        ApplyMaterial(state);
        break;
    case Target::VertexConstant:
    case Target::PixelConstant:
        ApplyConstants(state, sink);
        break;
    case Target::Fvf:
        sink.SetFVF(StateValue(state));
        break;
    case Target::NPatchMode:
        // The state value carries a float's bits here, so it is reinterpreted, not converted.
        sink.SetNPatchMode(BitsFloat(StateValue(state)));
        break;
    }
}

// Lights and the material are set field by field; the whole light or material goes to the
// sink once the pass's states are applied.
void Effect::ApplyLight(const ResolvedState& state)
{
    // Creates the light on first use. Fields that no state sets keep their values from earlier
    // passes, since m_lights lasts as long as the effect.
    gfx::Light& light = m_lights[state.stage];
    const bool numbers = state.conversion == ResolvedState::Conversion::Numbers;
    // A state without a number list carries one float as bits, which becomes a list of one. Colour
    // and Vector then fill the remaining components with 0.
    const std::vector<float> v =
        numbers ? StateNumbers(state) : std::vector<float>{BitsFloat(StateValue(state))};
    switch (state.state) {
    case ResolvedState::LightType:
        // The type is an integer code, so it is read directly and not from the float list.
        light.type = StateValue(state);
        break;
    case ResolvedState::LightDiffuse:
        light.diffuse = Colour(v);
        break;
    case ResolvedState::LightSpecular:
        light.specular = Colour(v);
        break;
    case ResolvedState::LightAmbient:
        light.ambient = Colour(v);
        break;
    case ResolvedState::LightPosition:
        light.position = Vector(v);
        break;
    case ResolvedState::LightDirection:
        light.direction = Vector(v);
        break;
    case ResolvedState::LightRange:
        light.range = First(v);
        break;
    case ResolvedState::LightFalloff:
        light.falloff = First(v);
        break;
    case ResolvedState::LightAttenuation0:
        light.attenuation0 = First(v);
        break;
    case ResolvedState::LightAttenuation1:
        light.attenuation1 = First(v);
        break;
    case ResolvedState::LightAttenuation2:
        light.attenuation2 = First(v);
        break;
    case ResolvedState::LightTheta:
        light.theta = First(v);
        break;
    case ResolvedState::LightPhi:
        light.phi = First(v);
        break;
    default:
        break;
    }
}

void Effect::ApplyMaterial(const ResolvedState& state)
{
    // Works as in ApplyLight: a list or a single float, written to one field of a material that
    // persists between passes.
    const bool numbers = state.conversion == ResolvedState::Conversion::Numbers;
    const std::vector<float> v =
        numbers ? StateNumbers(state) : std::vector<float>{BitsFloat(StateValue(state))};
    switch (state.state) {
    case ResolvedState::MaterialDiffuse:
        m_material.diffuse = Colour(v);
        break;
    case ResolvedState::MaterialAmbient:
        m_material.ambient = Colour(v);
        break;
    case ResolvedState::MaterialSpecular:
        m_material.specular = Colour(v);
        break;
    case ResolvedState::MaterialEmissive:
        m_material.emissive = Colour(v);
        break;
    case ResolvedState::MaterialPower:
        m_material.power = First(v);
        break;
    default:
        break;
    }
}

// `VertexShaderConstant4[8] = <World>;`: the value laid out in registers as the compiler
// lays out a global of its type (a matrix a column to a register unless it is row-major).
void Effect::ApplyConstants(const ResolvedState& state, IEffectStateSink& sink) const
{
    std::vector<float> registers;
    const int handle = state.reference.empty() ? -1 : FindParameter(state.reference);
    // Matrices must be rearranged into registers; scalars, vectors and literal numbers are already
    // in order and are copied as they stand.
    if (handle >= 0 && m_parameters[handle].info.type.IsMatrix()) {
        const ParameterData& parameter = m_parameters[handle];
        const EffectValueType& type = parameter.info.type;
        ConstantInfo layout;
        layout.rowMajor = parameter.info.rowMajor;
        // A float4x3 takes 4 registers when row-major and 3 otherwise, multiplied by the array
        // length.
        layout.registerCount =
            std::max(1u, parameter.info.elements) * (layout.rowMajor ? type.rows : type.columns);
        // A zeroed scratch file, so components the matrix does not cover are sent as 0.
        RegisterFile file{};
        PlaceParameter(parameter, layout, file);
        registers.assign(file.begin(), file.begin() + layout.registerCount * 4);
    } else {
        registers = StateNumbers(state);
    }
    // Without an explicit count, the numbers are rounded up to whole registers of four: 6 numbers
    // need (6 + 3) / 4 = 2.
    const std::uint32_t count =
        state.count ? state.count : static_cast<std::uint32_t>((registers.size() + 3) / 4);
    // A range that would run past register 256 is dropped whole, not shortened.
    if (count == 0 || state.stage + count > 256) return;
    // Pads the last register with zeros, or cuts the list when the explicit count is smaller; the
    // sink must find four floats per register.
    registers.resize(count * 4, 0.0f);
    const bool vertex = state.target == ResolvedState::Target::VertexConstant;
    if (state.state == ResolvedState::FloatConstants) {
        if (vertex)
            sink.SetVertexShaderConstantF(state.stage, registers.data(), count);
        else
            sink.SetPixelShaderConstantF(state.stage, registers.data(), count);
        return;
    }
    std::vector<std::int32_t> integers(registers.size());
    // Fractions are cut off toward zero.
    std::transform(registers.begin(), registers.end(), integers.begin(),
                   [](float f) { return static_cast<std::int32_t>(f); });
    const bool flags = state.state == ResolvedState::BoolConstants;
    if (vertex)
        (flags ? sink.SetVertexShaderConstantB(state.stage, integers.data(), count)
               : sink.SetVertexShaderConstantI(state.stage, integers.data(), count));
    else
        (flags ? sink.SetPixelShaderConstantB(state.stage, integers.data(), count)
               : sink.SetPixelShaderConstantI(state.stage, integers.data(), count));
}

void Effect::ApplySampler(const ParameterData& sampler, std::uint32_t stage, IEffectStateSink& sink)
{
    if (!sampler.compiled) return;
    for (const ResolvedState& state : sampler.compiled->samplerStates) {
        // The texture is looked up by name each time, so the one most recently given to SetTexture
        // is used.
        if (state.target == ResolvedState::Target::Texture)
            sink.SetTexture(stage, TextureNamed(state.reference));
        else
            sink.SetSamplerState(stage, state.state, StateValue(state));
    }
}

void Effect::Upload(const Program& program, bool vertex, IEffectStateSink& sink)
{
    // These copies persist between uploads, separately for each stage. Constants can share a
    // register, and each upload sends whole registers: the neighbour's components must still be
    // there when one constant is written.
    RegisterFile& registers = vertex ? m_vertexRegisters : m_pixelRegisters;
    for (const ConstantInfo& constant : program.compiled->result.shader.constants) {
        const int handle = FindParameter(constant.name);
        // Constants that match no numeric parameter are skipped, so the sink keeps what it had in
        // those registers.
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
    // A register holds one row or one column of a matrix, or one whole scalar or vector.
    const unsigned perElement = type.IsMatrix() ? (rowMajor ? type.rows : type.columns) : 1;
    const float* value = parameter.value.data();
    for (unsigned e = 0; e < elements; ++e, value += type.Components()) {
        const unsigned base = constant.firstRegister + e * perElement;
        // The constant may have fewer registers than the parameter has elements: for an array of
        // ten float4 with registerCount 4, the first four are placed. Writing on would overwrite
        // the constants that follow.
        if (base + perElement > constant.firstRegister + constant.registerCount) break;
        if (!type.IsMatrix()) {
            // A scalar or vector outside an array starts at the component given by the compiler: a
            // float2 at component 2 fills the third and fourth floats of its register and leaves
            // the first two alone.
            const unsigned start = parameter.info.elements ? 0 : constant.component;
            for (unsigned c = 0; c < type.columns && start + c < 4; ++c)
                registers[base * 4 + start + c] = value[c];
            continue;
        }
        for (unsigned r = 0; r < type.rows; ++r)
            for (unsigned c = 0; c < type.columns; ++c) {
                // Values are stored row by row in both layouts. In a float4x3, row 2 column 1 is
                // value 7; it goes to component 1 of register base + 2 when row-major, otherwise
                // to component 2 of register base + 1.
                const float v = value[r * type.columns + c];
                if (rowMajor)
                    registers[(base + r) * 4 + c] = v;
                else
                    registers[(base + c) * 4 + r] = v;
            }
    }
}

std::unique_ptr<TextureShader> Effect::CreateTextureShader(const std::string& function,
                                                           std::string& errors) const
{
    // Compiled on demand at each call, apart from the programs that Build prepared.
    const HlslCompileResult compiled = m_compiled.CompileFunction(function, "tx_1_0");
    if (!compiled.ok) {
        errors = function + " (tx_1_0): " + compiled.errors;
        // Trims the line ends and spaces that close the compiler's text, so the message can be
        // embedded in another.
        while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' '))
            errors.pop_back();
        return nullptr;
    }
    // The function's constants hold the parameters' current values.
    RegisterFile registers{};
    // One past the highest register filled, which decides how many are handed over.
    unsigned used = 0;
    for (const ConstantInfo& constant : compiled.shader.constants) {
        const int handle = FindParameter(constant.name);
        if (handle < 0 || m_parameters[handle].value.empty() ||
            constant.firstRegister + constant.registerCount > 256)
            continue;
        PlaceParameter(m_parameters[handle], constant, registers);
        // A constant at register 2 with 3 registers raises this to 5, so 20 floats are passed on;
        // gaps below it stay zero.
        used = std::max(used, constant.firstRegister + constant.registerCount);
    }
    // The values are copied out here, so later parameter changes do not reach the texture shader;
    // it has to be created again to pick them up.
    return TextureShader::Create(*m_device, compiled.shader,
                                 std::vector<float>(registers.begin(), registers.begin() + used * 4), errors);
}

} // namespace pallomir::fx
