/*
 * Runs a material from an effect file. Load compiles the file, then reads techniques, vertex
 * inputs and parameters in that order; a parameter is either bound to an engine value by its
 * semantic or, if its type is supported, exposed as an FXParameter. Begin writes the bound values
 * and the parameters into the effect before starting it, and the passes and End follow; the render
 * queue enters through BeginEffect and supplies matrices per object. Serialize and Deserialize
 * match non-texture values by their position in m_parameters, so both depend on the same order.
 */
#include "engine/fx/FXMaterial.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/TQInfoLog.h"
#include "IO/CTQLog.h"
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"
#include "engine/core/Core.h"
#include "engine/fx/D3DXInclude.h"
#include "engine/fx/EffectMatrices.h"
#include "engine/fx/QuarnEffectStateManager.h"
#include "engine/fx/TextureFunction.h"
#include "engine/material/ShaderManager.h"
#include "engine/material/VertexDeclarationFactory.h"
#include "engine/renderqueue/Light.h"
#include "platform/fx/Effect.h"
#include "platform/gfx/Shader.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace pfx = pallomir::fx;
namespace gfx = pallomir::gfx;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;

namespace quarn::fx {

namespace {

// Archive members are named with either slash.
std::string NormalisedFileName(const std::string& name)
{
    std::string out = name;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// The position in the table is the usage's number in Direct3D's D3DDECLUSAGE, so the order must
// not change: TEXCOORD is at index 5 and gives 5. The comparison is case-sensitive.
std::uint8_t DeclarationUsageOf(const std::string& usage)
{
    static const char* const kUsages[] = {
        "POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD", "TANGENT",
        "BINORMAL", "TESSFACTOR",  "POSITIONT",    "COLOR",  "FOG",   "DEPTH",    "SAMPLE"};
    for (std::uint8_t i = 0; i < std::size(kUsages); ++i)
        if (usage == kUsages[i]) return i;
    return 0xFF; // the declaration factory refuses it
}

[[noreturn]] void LoadFailure(const std::string& file, bool builtIn, const std::string& message)
{
    throw CTQException(CTQString("An error occurred while loading file '" + file + "' (from shadermanager: " +
                                 (builtIn ? "true" : "false") + "). Error: " + message));
}

void WriteBytes(Tolvark::IO::ITQOStream<char>& stream, const void* bytes, std::size_t size)
{
    if (size) stream.Write(static_cast<const char*>(bytes), static_cast<std::int32_t>(size));
}

// Writes a 32-bit length in host byte order, then the characters without a terminator; ReadText
// expects exactly this.
void WriteText(Tolvark::IO::ITQOStream<char>& stream, const std::string& text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    WriteBytes(stream, &size, sizeof size);
    WriteBytes(stream, text.data(), text.size());
}

// False when the stream ends first.
bool ReadBytes(Tolvark::IO::ITQIStream<char>& stream, void* bytes, std::size_t size)
{
    auto* out = static_cast<char*>(bytes);
    std::size_t done = 0;
    // A stream may return fewer bytes than asked, so reading goes on from where it stopped; a zero
    // or negative count ends it.
    while (done < size) {
        const std::int32_t got = stream.Read(out + done, static_cast<std::int32_t>(size - done));
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Names longer than this are no names a material wrote.
constexpr std::uint32_t kMaxSavedNameSize = 4096;

std::string ReadText(Tolvark::IO::ITQIStream<char>& stream)
{
    std::uint32_t size = 0;
    if (!ReadBytes(stream, &size, sizeof size) || size > kMaxSavedNameSize)
        throw CTQException("Error while deserializing fx material: the names cannot be read.");
    std::string text(size, '\0');
    if (!ReadBytes(stream, text.data(), size))
        throw CTQException("Error while deserializing fx material: the names cannot be read.");
    return text;
}

} // namespace

FXMaterial::FXMaterial(const CTQString& name) : Material(name)
{
    m_bLoaded = false;
    // Handle 0 is a valid parameter, so -1 marks a matrix the effect does not declare.
    m_matrixHandles.fill(-1);
}

// Defined here, where pfx::Effect is a complete type, as the unique_ptr member needs for deletion.
// Members are destroyed in reverse order, so m_parameters goes before the m_effect it was built
// on.
FXMaterial::~FXMaterial() = default;

std::uint32_t FXMaterial::GetSize() const
{
    return sizeof(FXMaterial);
}

void FXMaterial::Unload()
{
    // Parameters and techniques refer to the effect, so they go first. m_fileName is kept, which
    // lets the Load without arguments find the file again.
    m_parameters.clear();
    m_techniques.clear();
    m_effect.reset();
    m_currentTechnique = -1;
    m_matrixHandles.fill(-1);
    m_matrixMask = 0;
    m_lightPositions.clear();
    m_lightColors.clear();
    m_cameraHandle = -1;
    m_timeHandle = -1;
    m_bLoaded = false;
}

bool FXMaterial::Load()
{
    if (m_fileName.empty()) return false;
    // Owners load all their resources at once (a scene after reading its file): values
    // set since, such as those a scene file saved, must survive the reload.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> kept;
    // Copied out now because the Load below clears m_parameters; afterwards values are matched by
    // name, and those whose parameter is gone are dropped.
    for (const auto& parameter : m_parameters)
        kept.emplace_back(parameter->GetName(), parameter->GetBytes());
    try {
        Load(CTQString(m_fileName));
    } catch (const std::exception& error) {
        Tolvark::IO::TQLogErrorNoThrow(std::string(error.what()) + "\r\n");
    }
    for (const auto& [name, bytes] : kept)
        if (FXParameter* parameter = FindParameter(name)) parameter->SetBytes(bytes.data(), bytes.size());
    return m_bLoaded;
}

void FXMaterial::Load(const CTQString& fileName)
{
    Unload();
    m_fileName = NormalisedFileName(fileName.Str());

    std::string bytes;
    const std::string* builtIn =
        GetShaderManager() ? GetShaderManager()->GetBuiltInEffect(m_fileName) : nullptr;
    D3DXInclude include;
    if (builtIn)
        bytes = *builtIn;
    else if (!include.Read(m_fileName, bytes))
        LoadFailure(m_fileName, false, "the file cannot be opened");

    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) LoadFailure(m_fileName, builtIn != nullptr, "there is no graphics device");
    pfx::EffectCompileOptions options;
    options.fileName = m_fileName;
    // The opener points at the local include object, which therefore has to live until Create
    // returns.
    options.include = include.Opener();
    std::string messages;
    m_effect = pfx::Effect::Create(*device, bytes, messages, options);
    if (!messages.empty())
        Tolvark::DemoSys::TQLogInfo(nullptr,
                                    "[quarn][fxmaterial]: " + m_fileName + ":\r\n" + messages + "\r\n");
    if (!m_effect) LoadFailure(m_fileName, builtIn != nullptr, messages);
    m_bLoaded = true;

    // Techniques come first because the vertex layout uses the chosen one. If a step throws,
    // Unload removes the half-read state before the exception goes on.
    try {
        ReadTechniques();
        ReadVertexLayout();
        ReadParameters();
    } catch (...) {
        Unload();
        throw;
    }
}

void FXMaterial::ReadTechniques()
{
    // Broken techniques are listed too, so an index into m_techniques is also the effect's
    // technique index.
    for (int i = 0; i < m_effect->TechniqueCount(); ++i) {
        const pfx::CompiledTechnique& compiled = m_effect->Technique(i);
        m_techniques.push_back(
            Technique{m_effect.get(), i, compiled.name, m_effect->ValidateTechnique(i), compiled.errors});
    }
    // Starting from -1 makes the search begin at technique 0; a negative result means that none
    // can be used, and Begin then returns 0.
    m_currentTechnique = m_effect->FindNextValidTechnique(-1);
    if (m_currentTechnique >= 0) m_effect->SetTechnique(m_currentTechnique);
}

void FXMaterial::ReadVertexLayout()
{
    if (m_currentTechnique < 0) return;
    const std::vector<pfx::VertexInputInfo> inputs = m_effect->PassVertexInputs(m_currentTechnique, 0);
    if (inputs.empty()) return;
    std::vector<DeclarationUsage> usages;
    for (const pfx::VertexInputInfo& input : inputs)
        usages.push_back(
            DeclarationUsage{DeclarationUsageOf(input.usage), static_cast<std::uint8_t>(input.index)});
    VertexDeclarationFactory::Apply(*this, usages);
}

void FXMaterial::ReadParameters()
{
    for (int handle = 0; handle < m_effect->ParameterCount(); ++handle)
        if (!Bind(handle)) Expose(handle);
}

// Returns true when the engine supplies the value, which keeps the parameter out of the editor's
// list.
bool FXMaterial::Bind(int handle)
{
    const SemanticBinding binding = BindSemantic(m_effect->Parameter(handle).semantic);
    switch (binding.kind) {
    case SemanticKind::Matrix:
        m_matrixHandles[MatrixIndex(binding.matrixBit)] = handle;
        m_matrixMask |= binding.matrixBit;
        return true;
    case SemanticKind::LightColor:
        AppendLightSlots(handle, m_lightColors);
        return true;
    case SemanticKind::LightPosition:
        AppendLightSlots(handle, m_lightPositions);
        return true;
    case SemanticKind::Direction:
        Tolvark::IO::TQLogErrorNoThrow(
            "[quarn][fxmaterial] Tried to set directional light, this is not supported yet!\r\n");
        // Not bound, so ReadParameters goes on to expose it as an ordinary parameter if its type
        // allows.
        return false;
    case SemanticKind::CameraPosition:
        m_cameraHandle = handle;
        return true;
    case SemanticKind::Time:
        m_timeHandle = handle;
        return true;
    case SemanticKind::None:
        break;
    }
    return false;
}

// An array of light positions or colours takes one light per element, in order.
void FXMaterial::AppendLightSlots(int handle, std::vector<LightSlot>& slots)
{
    // Zero elements means a plain parameter, not an empty array. An array of 3 gives the slots
    // (handle, 0), (handle, 1) and (handle, 2).
    const unsigned elements = m_effect->Parameter(handle).elements;
    if (elements == 0) {
        slots.push_back(LightSlot{handle, -1});
        return;
    }
    for (unsigned i = 0; i < elements; ++i)
        slots.push_back(LightSlot{handle, static_cast<int>(i)});
}

// Picks a parameter class by type: single textures, bool, int and float scalars, and float row
// vectors of 2 to 4 columns. Anything else, arrays and matrices included, leaves `parameter` null
// and is skipped silently.
void FXMaterial::Expose(int handle)
{
    const pfx::EffectParameterInfo& info = m_effect->Parameter(handle);
    const pfx::EffectValueType& type = info.type;
    std::shared_ptr<FXParameter> parameter;
    using Base = pfx::EffectValueType::Base;
    const bool single = info.elements == 0;
    if (type.base == Base::Texture && single) {
        auto texture = std::make_shared<TextureFXParameter>(*m_effect, handle);
        RunTextureFunction(*m_effect, *texture);
        parameter = texture;
    } else if (single && type.rows == 1 && type.columns == 1) {
        if (type.base == Base::Bool)
            parameter = std::make_shared<BoolFXParameter>(*m_effect, handle);
        else if (type.base == Base::Int)
            parameter = std::make_shared<IntFXParameter>(*m_effect, handle);
        else if (type.base == Base::Float) {
            auto scalar = std::make_shared<FloatFXParameter>(*m_effect, handle);
            // Missing annotations fall back to 0 and 100 separately: with only maxVal present and
            // equal to 5, the range text is "[0,5]".
            const pfx::EffectAnnotation* low = m_effect->FindAnnotation(handle, "minVal");
            const pfx::EffectAnnotation* high = m_effect->FindAnnotation(handle, "maxVal");
            const std::string range = "[" + (low ? low->value : std::string("0")) + "," +
                                      (high ? high->value : std::string("100")) + "]";
            scalar->GetObject().SetRange(range.c_str());
            parameter = scalar;
        }
    } else if (single && type.base == Base::Float && type.rows == 1) {
        if (type.columns == 4)
            parameter = std::make_shared<Vector4FXParameter>(*m_effect, handle);
        else if (type.columns == 3)
            parameter = std::make_shared<Vector3FXParameter>(*m_effect, handle);
        else if (type.columns == 2)
            parameter = std::make_shared<Vector2FXParameter>(*m_effect, handle);
    }
    if (!parameter) return;
    parameter->ReadFromEffect();
    m_parameters.push_back(std::move(parameter));
}

FXParameter* FXMaterial::FindParameter(const std::string& name) const
{
    for (const auto& parameter : m_parameters)
        if (parameter->GetName() == name) return parameter.get();
    return nullptr;
}

bool FXMaterial::SelectTechnique(int index)
{
    if (!m_effect || index < 0 || index >= GetTechniqueCount() || !m_techniques[std::size_t(index)].valid)
        return false;
    if (!m_effect->SetTechnique(index)) return false;
    m_currentTechnique = index;
    return true;
}

void FXMaterial::SetLightSlot(const LightSlot& slot, const float (&value)[4])
{
    if (slot.element < 0) {
        m_effect->SetFloats(slot.handle, value, 4);
        return;
    }
    const pfx::EffectParameterInfo& info = m_effect->Parameter(slot.handle);
    const unsigned components = info.type.Components();
    // The array is written as a whole, so its current contents are read, one element replaced and
    // everything sent back. With 4 elements of 3 floats, element 2 covers floats 6 to 8 of 12 and
    // the fourth input value is dropped.
    std::vector<float> all(std::size_t(components) * info.elements);
    m_effect->GetFloats(slot.handle, all.data(), static_cast<unsigned>(all.size()));
    std::copy_n(value, std::min(components, 4u),
                all.begin() + std::ptrdiff_t(components * unsigned(slot.element)));
    m_effect->SetFloats(slot.handle, all.data(), static_cast<unsigned>(all.size()));
}

void FXMaterial::SetMatrices(const gfx::Matrix& world, const gfx::Matrix& view, const gfx::Matrix& projection)
{
    EffectMatrices matrices(world, view, projection);
    // Visits the set bits from the lowest up: mask 18 (binary 10010) gives bit 2, then the step
    // clears it and leaves 16. `~mask + 1` is the two's complement, which shares just the lowest
    // set bit with mask.
    for (std::uint32_t mask = m_matrixMask; mask; mask &= mask - 1) {
        const std::uint32_t bit = mask & (~mask + 1);
        m_effect->SetMatrix(m_matrixHandles[MatrixIndex(bit)], matrices.Get(bit));
    }
}

void FXMaterial::SetBoundValues(const FXDrawContext& context)
{
    SetMatrices(context.world, context.view, context.projection);
    const std::size_t lights = context.lights.size();
    // With no lights the loop does not run and the slots keep their earlier values. With 2 lights
    // and 3 position slots, slot 2 takes light 1, but colours are written for the first 2 at most.
    for (std::size_t i = 0; i < m_lightPositions.size() && lights; ++i) {
        // Positions beyond the scene's lights repeat the last light, so that an effect
        // written for more lights still sees a sensible one in every slot.
        const FXLight& light = context.lights[std::min(i, lights - 1)];
        const float position[4] = {light.position[0], light.position[1], light.position[2], 1.0f};
        SetLightSlot(m_lightPositions[i], position);
        if (i < lights && i < m_lightColors.size()) {
            const float color[4] = {light.color.r, light.color.g, light.color.b, light.color.a};
            SetLightSlot(m_lightColors[i], color);
        }
    }
    if (m_cameraHandle >= 0) {
        const float camera[4] = {context.camera[0], context.camera[1], context.camera[2], 1.0f};
        m_effect->SetFloats(m_cameraHandle, camera, 4);
    }
    if (m_timeHandle >= 0) m_effect->SetFloat(m_timeHandle, context.time);
}

unsigned FXMaterial::Begin(const FXDrawContext& context)
{
    if (!m_effect || m_currentTechnique < 0) return 0;
    // Engine values and parameters go in before the effect begins, so that its first pass already
    // sees them.
    SetBoundValues(context);
    for (const auto& parameter : m_parameters)
        parameter->Commit();
    return m_effect->Begin();
}

bool FXMaterial::BeginPass(unsigned pass)
{
    return m_effect && m_effect->BeginPass(pass, QuarnEffectStateManager::Shared());
}

// Rewrites the exposed parameters only; light, camera and time values stay as Begin set them.
void FXMaterial::CommitChanges()
{
    if (!m_effect) return;
    for (const auto& parameter : m_parameters)
        parameter->Commit();
    m_effect->CommitChanges(QuarnEffectStateManager::Shared());
}

bool FXMaterial::EndPass()
{
    if (!m_effect) return false;
    m_effect->EndPass();
    return true;
}

unsigned FXMaterial::BeginEffect(const std::vector<Light>& lights, const gfx::Vector3& camera, float seconds)
{
    FXDrawContext context;
    for (const Light& light : lights) {
        // Disabled lights are left out rather than blacked out, so slots count enabled lights: if
        // light 0 is off, light 1 fills slot 0.
        if (!light.enabled) continue;
        FXLight bound;
        bound.position[0] = light.position.x;
        bound.position[1] = light.position.y;
        bound.position[2] = light.position.z;
        bound.color = light.diffuse;
        context.lights.push_back(bound);
    }
    context.camera[0] = camera.x;
    context.camera[1] = camera.y;
    context.camera[2] = camera.z;
    context.time = seconds;
    // The matrices in the context are still their defaults here; SetObjectMatrices must supply the
    // real ones before each item draws.
    return Begin(context);
}

void FXMaterial::SetObjectMatrices(const gfx::Matrix& world, const gfx::Matrix& view,
                                   const gfx::Matrix& projection)
{
    if (m_effect) SetMatrices(world, view, projection);
}

void FXMaterial::End()
{
    if (m_effect) m_effect->End();
}

void FXMaterial::Serialize(Tolvark::IO::ITQOStream<char>& stream) const
{
    WriteText(stream, m_CName.Str());
    WriteText(stream, m_fileName);
    std::vector<const FXParameter*> saved;
    // Values are stored without names, so their order in m_parameters is what ties them to
    // parameters when read back.
    for (const auto& parameter : m_parameters)
        if (!parameter->IsTexture()) saved.push_back(parameter.get());
    // The count is capped to fit its 16 bits, and the loop uses the capped value so that count and
    // data agree.
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(saved.size(), 0xFFFF));
    WriteBytes(stream, &count, sizeof count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<std::uint8_t> bytes = saved[i]->GetBytes();
        const auto size = static_cast<std::uint32_t>(bytes.size());
        WriteBytes(stream, &size, sizeof size);
        WriteBytes(stream, bytes.data(), bytes.size());
    }
}

void FXMaterial::Deserialize(Tolvark::IO::ITQIStream<char>& stream)
{
    // Checked before the first read, so a refusal leaves the stream where it was.
    if (IsLoaded()) throw CTQException("Cannot deserialize. The material is already loaded!");
    const std::string name = ReadText(stream);
    const std::string fileName = ReadText(stream);
    // The saved name is used just when the material has none, but it is read either way to reach
    // the file name.
    if (m_CName.Str().empty()) m_CName = name;
    // The effect must be loaded first: m_parameters, filled by Load, says which values to expect.
    // A failed load throws out of here.
    Load(CTQString(fileName));
    std::uint16_t count = 0;
    if (!ReadBytes(stream, &count, sizeof count)) return;
    std::size_t read = 0;
    for (const auto& parameter : m_parameters) {
        // Textures were not written: the values follow the other parameters in list order.
        if (parameter->IsTexture()) continue;
        // With a count of 2, the third non-texture parameter ends the loop before any bytes are
        // read for it. Parameters without a saved value keep what Load gave them.
        if (read++ == count) break;
        std::uint32_t size = 0;
        if (!ReadBytes(stream, &size, sizeof size)) break;
        if (size > kMaxSavedParameterSize)
            throw CTQException(CTQString("Error while deserializing fx material '" + m_CName.Str() +
                                         "', parameter '" + parameter->GetName() +
                                         "': parameter size is too big!"));
        std::vector<std::uint8_t> bytes(size);
        // A value cut short by the end of the stream is not applied; the ones before it stay set.
        if (!ReadBytes(stream, bytes.data(), size)) break;
        parameter->SetBytes(bytes.data(), size);
    }
}

} // namespace quarn::fx
