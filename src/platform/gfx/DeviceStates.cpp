// Storing device states. Nothing reaches GL here: each setter records the value and marks
// what has to be applied at the next draw.
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cstring>

namespace pallomir::gfx {

// Sorts a stored state by what it costs to apply. States behind fixed GL calls set a dirty bit for
// their group, and states that alter the program set DIRTY_PROGRAM. States that are only numbers
// fed to a program raise a generation counter instead. A new state has to be added to the matching
// group, because the default branch marks nothing and the change would then go unnoticed.
void Device::MarkRenderState(uint32_t state)
{
    switch (state) {
    case RS_ALPHABLENDENABLE:
    case RS_SRCBLEND:
    case RS_DESTBLEND:
    case RS_BLENDOP:
    case RS_SEPARATEALPHABLENDENABLE:
    case RS_SRCBLENDALPHA:
    case RS_DESTBLENDALPHA:
    case RS_BLENDOPALPHA:
    case RS_BLENDFACTOR:
    case RS_COLORWRITEENABLE:
    case RS_COLORWRITEENABLE1:
    case RS_COLORWRITEENABLE2:
    case RS_COLORWRITEENABLE3:
        m_dirty |= DIRTY_BLEND;
        break;
    case RS_ZENABLE:
    case RS_ZWRITEENABLE:
    case RS_ZFUNC:
    case RS_DEPTHBIAS:
    case RS_SLOPESCALEDEPTHBIAS:
        m_dirty |= DIRTY_DEPTH;
        break;
    case RS_STENCILENABLE:
    case RS_STENCILFAIL:
    case RS_STENCILZFAIL:
    case RS_STENCILPASS:
    case RS_STENCILFUNC:
    case RS_STENCILREF:
    case RS_STENCILMASK:
    case RS_STENCILWRITEMASK:
    case RS_TWOSIDEDSTENCILMODE:
    case RS_CCW_STENCILFAIL:
    case RS_CCW_STENCILZFAIL:
    case RS_CCW_STENCILPASS:
    case RS_CCW_STENCILFUNC:
        m_dirty |= DIRTY_STENCIL;
        break;
    case RS_CULLMODE:
    case RS_FILLMODE:
    case RS_SCISSORTESTENABLE:
    case RS_MULTISAMPLEANTIALIAS:
        m_dirty |= DIRTY_RASTER;
        break;
    case RS_POINTSIZE:
        // The size counts as both a value and a program matter, so this case raises the counter
        // and sets the bit.
        ++m_fixedGeneration;
        m_dirty |= DIRTY_PROGRAM; // supplied vertex programs take the size from the state
        break;
    case RS_POINTSPRITEENABLE:
    case RS_POINTSCALEENABLE:
        m_dirty |= DIRTY_PROGRAM;
        break;
    case RS_ALPHATESTENABLE:
    case RS_ALPHAREF:
    case RS_ALPHAFUNC:
        // Alpha test changes are tracked by their own counter alone; no dirty bit is set for them.
        ++m_alphaGeneration;
        break;
    case RS_LIGHTING:
    case RS_SPECULARENABLE:
    case RS_COLORVERTEX:
    case RS_LOCALVIEWER:
    case RS_NORMALIZENORMALS:
    case RS_DIFFUSEMATERIALSOURCE:
    case RS_SPECULARMATERIALSOURCE:
    case RS_AMBIENTMATERIALSOURCE:
    case RS_EMISSIVEMATERIALSOURCE:
    case RS_FOGENABLE:
    case RS_FOGTABLEMODE:
    case RS_FOGVERTEXMODE:
    case RS_RANGEFOGENABLE:
        // These switches and modes select which calculations the program performs, so a changed
        // value can call for a different program.
        m_dirty |= DIRTY_PROGRAM;
        break;
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
    case RS_POINTSIZE_MIN:
    case RS_POINTSIZE_MAX:
    case RS_POINTSCALE_A:
    case RS_POINTSCALE_B:
    case RS_POINTSCALE_C:
    case RS_TEXTUREFACTOR:
    case RS_AMBIENT:
        // Colours, distances and scale factors only change numbers the program reads. Raising the
        // counter marks them as changed without asking for another program.
        ++m_fixedGeneration;
        break;
    default:
        break;
    }
}

// Stores first and then classifies by state number alone. The old value is not compared, so
// setting the same value again still marks the state.
HResult Device::SetRenderState(uint32_t state, uint32_t value)
{
    // The number indexes m_renderStates directly, so it has to be checked before the store.
    if (state >= kRenderStateCount) return Fail(ERR_INVALIDCALL, "unknown render state");
    m_renderStates[state] = value;
    MarkRenderState(state);
    return S_OK_RESULT;
}

HResult Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount)
        return Fail(ERR_INVALIDCALL, "unknown texture stage state");
    m_stageStates[stage][type] = value;
    // The stage constant is a plain value and only raises the counter. The other stage states
    // describe how the stage computes its result, so they affect the program.
    if (type == TSS_CONSTANT)
        ++m_fixedGeneration;
    else
        m_dirty |= DIRTY_PROGRAM;
    return S_OK_RESULT;
}

uint32_t Device::GetTextureStageState(uint32_t stage, uint32_t type) const
{
    // An out-of-range request gives 0, which a caller cannot tell apart from a stored 0.
    if (stage >= kMaxTextureStages || type >= kTextureStageStateCount) return 0;
    return m_stageStates[stage][type];
}

HResult Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    // The caller's number is translated to a slot before the range check, so the limit applies to
    // the slot and not to the number passed in.
    sampler = SamplerSlot(sampler);
    if (sampler >= kSamplerSlots || type >= kSamplerStateCount)
        return Fail(ERR_INVALIDCALL, "unknown sampler state");
    m_samplerStates[sampler][type] = value;
    // One bit per slot, for example slot 3 sets 0x8. The shift is done on a 32-bit value, so
    // kSamplerSlots must not grow beyond 32.
    m_samplerDirtyMask |= 1u << sampler;
    m_dirty |= DIRTY_SAMPLERS;
    return S_OK_RESULT;
}

uint32_t Device::GetSamplerState(uint32_t sampler, uint32_t type) const
{
    // Uses the same translation as SetSamplerState, so a state is read back under the number it
    // was set with.
    sampler = SamplerSlot(sampler);
    if (sampler >= kSamplerSlots || type >= kSamplerStateCount) return 0;
    return m_samplerStates[sampler][type];
}

// Binds a texture to a slot, or unbinds it when the pointer is null. The slot is marked on each
// successful call, while the program is marked only when the kind of texture changes.
HResult Device::SetTexture(uint32_t stage, Texture* texture)
{
    stage = SamplerSlot(stage);
    if (stage >= kSamplerSlots) return Fail(ERR_INVALIDCALL, "texture stage out of range");
    // The previous texture is asked for its kind below, so it must still be alive when it is
    // replaced here.
    Texture* previous = m_textures[stage];
    m_textures[stage] = texture;
    m_textureDirtyMask |= 1u << stage;
    m_dirty |= DIRTY_TEXTURES;
    // The fixed-function program depends on whether a stage has a texture and of which kind.
    const int before = previous ? (previous->IsCube() ? 2 : 1) : 0;
    // The kinds are 0 for none, 1 for a texture that is not a cube and 2 for a cube. Swapping one
    // plain texture for another compares 1 with 1 and keeps the program; swapping it for a cube
    // compares 1 with 2 and marks it.
    const int after = texture ? (texture->IsCube() ? 2 : 1) : 0;
    if (before != after) m_dirty |= DIRTY_PROGRAM;
    return S_OK_RESULT;
}

// Matrices are program inputs, so a change raises only the counter. The texture transforms are
// indexed by their distance from TS_TEXTURE0, so TS_TEXTURE2 lands in entry 2. An unknown state
// returns before the counter is touched.
HResult Device::SetTransform(uint32_t state, const Matrix& matrix)
{
    if (state == TS_WORLD)
        m_world = matrix;
    else if (state == TS_VIEW)
        m_view = matrix;
    else if (state == TS_PROJECTION)
        m_projection = matrix;
    else if (state >= TS_TEXTURE0 && state <= TS_TEXTURE7)
        m_textureTransforms[state - TS_TEXTURE0] = matrix;
    else
        return Fail(ERR_INVALIDCALL, "unknown transform");
    ++m_fixedGeneration;
    return S_OK_RESULT;
}

HResult Device::GetTransform(uint32_t state, Matrix* matrix) const
{
    // On failure the caller's matrix is left as it was.
    if (!matrix) return ERR_INVALIDCALL;
    if (state == TS_WORLD)
        *matrix = m_world;
    else if (state == TS_VIEW)
        *matrix = m_view;
    else if (state == TS_PROJECTION)
        *matrix = m_projection;
    else if (state >= TS_TEXTURE0 && state <= TS_TEXTURE7)
        *matrix = m_textureTransforms[state - TS_TEXTURE0];
    else
        return ERR_INVALIDCALL;
    return S_OK_RESULT;
}

HResult Device::SetMaterial(const Material& material)
{
    m_material = material;
    ++m_fixedGeneration;
    return S_OK_RESULT;
}

HResult Device::SetLight(uint32_t index, const Light& light)
{
    // Relies on the light types being consecutive numbers from LIGHT_POINT to LIGHT_DIRECTIONAL.
    if (light.type < LIGHT_POINT || light.type > LIGHT_DIRECTIONAL)
        return Fail(ERR_INVALIDCALL, "unknown light type");
    // The lookup creates the slot if the index is new, so indices may be sparse.
    LightSlot& slot = m_lights[index];
    // Has to be compared before the light is overwritten. Only the type affects the program;
    // position, colour and the like are values covered by the counter.
    if (slot.light.type != light.type) m_dirty |= DIRTY_PROGRAM;
    // Replaces the light but not the enabled flag, so updating a light that is on leaves it on.
    slot.light = light;
    ++m_fixedGeneration;
    return S_OK_RESULT;
}

HResult Device::LightEnable(uint32_t index, bool enable)
{
    LightSlot& slot = m_lights[index]; // enabling an unset light gives it the default light
    // Which lights are on shapes the program, so repeating the current setting does not mark it.
    if (slot.enabled != enable) m_dirty |= DIRTY_PROGRAM;
    slot.enabled = enable;
    ++m_fixedGeneration;
    return S_OK_RESULT;
}

HResult Device::GetLight(uint32_t index, Light* light) const
{
    // Uses find so that a query never creates a slot, unlike the two setters.
    auto it = m_lights.find(index);
    if (!light || it == m_lights.end()) return ERR_INVALIDCALL;
    *light = it->second.light;
    return S_OK_RESULT;
}

bool Device::GetLightEnable(uint32_t index) const
{
    auto it = m_lights.find(index);
    return it != m_lights.end() && it->second.enabled;
}

// Turns a format code into a declaration once and reuses it for later calls with the same code.
// The map owns the declarations; m_declaration only points at one, and that address stays valid
// when the map grows because each declaration is allocated separately.
HResult Device::SetFVF(uint32_t fvf)
{
    // A zero code is accepted but leaves the current declaration and code in place.
    if (fvf == 0) return S_OK_RESULT;
    auto it = m_fvfDeclarations.find(fvf);
    if (it == m_fvfDeclarations.end()) {
        std::vector<VertexElement> elements = ElementsFromFvf(fvf);
        // Returns before anything is cached or changed, so a bad code keeps the previous format
        // active.
        if (elements.empty()) return Fail(ERR_INVALIDCALL, "invalid vertex format code");
        it = m_fvfDeclarations.emplace(fvf, std::make_unique<VertexDeclaration>(*this, std::move(elements)))
                 .first;
    }
    m_fvf = fvf;
    m_declaration = it->second.get();
    m_dirty |= DIRTY_INPUT | DIRTY_PROGRAM;
    return S_OK_RESULT;
}

HResult Device::SetVertexDeclaration(VertexDeclaration* declaration)
{
    m_declaration = declaration;
    // The declaration no longer stems from a format code, so the stored code is cleared.
    m_fvf = 0;
    m_dirty |= DIRTY_INPUT | DIRTY_PROGRAM;
    return S_OK_RESULT;
}

HResult Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    if (stream >= 8) return Fail(ERR_INVALIDCALL, "stream out of range");
    m_streams[stream] = Stream{buffer, offset, stride};
    m_dirty |= DIRTY_INPUT;
    return S_OK_RESULT;
}

HResult Device::GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* offset,
                                uint32_t* stride) const
{
    // All three outputs are required, and none is written when the call fails.
    if (stream >= 8 || !buffer || !offset || !stride) return ERR_INVALIDCALL;
    *buffer = m_streams[stream].buffer;
    *offset = m_streams[stream].offset;
    *stride = m_streams[stream].stride;
    return S_OK_RESULT;
}

HResult Device::SetIndices(IndexBuffer* buffer)
{
    m_indices = buffer;
    return S_OK_RESULT;
}

HResult Device::SetVertexShader(Shader* shader)
{
    // Null passes the test and clears the program; the stage is checked only for a real shader.
    if (shader && shader->GetStage() != Shader::Stage::Vertex)
        return Fail(ERR_INVALIDCALL, "not a vertex program");
    m_vertexShader = shader;
    m_dirty |= DIRTY_PROGRAM;
    return S_OK_RESULT;
}

HResult Device::SetPixelShader(Shader* shader)
{
    if (shader && shader->GetStage() != Shader::Stage::Pixel)
        return Fail(ERR_INVALIDCALL, "not a pixel program");
    m_pixelShader = shader;
    m_dirty |= DIRTY_PROGRAM;
    return S_OK_RESULT;
}

namespace {

// Copies whole registers of four components, so count is in registers and not in single values.
template <typename T>
HResult CopyRegisters(T (*target)[4], uint32_t registers, uint32_t start, const T* data, uint32_t count)
{
    // Testing start first keeps the subtraction from wrapping, and comparing count with the
    // remainder avoids an overflow in start + count. With 16 registers and start 14, a count of 2
    // fits and 3 is refused.
    if (!data || start >= registers || count > registers - start) return ERR_INVALIDCALL;
    std::memcpy(target[start], data, sizeof(T) * 4 * count);
    return S_OK_RESULT;
}

// Takes one integer per flag, while each flag occupies a register of four. Only the first
// component is written, and any nonzero input becomes 1.
HResult CopyFlags(int32_t (*target)[4], uint32_t start, const int32_t* data, uint32_t count)
{
    if (!data || start >= kBoolConstantCount || count > kBoolConstantCount - start) return ERR_INVALIDCALL;
    for (uint32_t i = 0; i < count; ++i)
        target[start + i][0] = data[i] ? 1 : 0;
    return S_OK_RESULT;
}

} // namespace

// Widens the changed byte range of one constant block; block 0 is the vertex side and any other
// value the pixel side.
void Device::MarkConstants(int block, const void* first, size_t bytes)
{
    const ConstantBlock& base = block == 0 ? m_vsConstants : m_psConstants;
    const size_t begin = size_t(static_cast<const uint8_t*>(first) - reinterpret_cast<const uint8_t*>(&base));
    ConstantRange& range = m_constantRanges[block];
    // There is one range per block, so separate changes merge. Bytes 64 to 96 followed by 256 to
    // 272 give 64 to 272, including the unchanged part between them.
    range.begin = std::min(range.begin, begin);
    range.end = std::max(range.end, begin + bytes);
    m_dirty |= block == 0 ? DIRTY_VS_CONSTANTS : DIRTY_PS_CONSTANTS;
}

HResult Device::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    const HResult result = CopyRegisters(m_vsConstants.c, kFloatConstantCount, start, data, count);
    // The address of the first register is formed only after the copy has accepted start.
    if (Succeeded(result)) MarkConstants(0, m_vsConstants.c[start], sizeof(float) * 4 * count);
    return result;
}

HResult Device::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    const HResult result = CopyRegisters(m_vsConstants.i, kIntConstantCount, start, data, count);
    if (Succeeded(result)) MarkConstants(0, m_vsConstants.i[start], sizeof(int32_t) * 4 * count);
    return result;
}

HResult Device::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    const HResult result = CopyFlags(m_vsConstants.b, start, data, count);
    // The input holds one integer per flag, but the range covers the full 16 bytes each flag
    // occupies in the block.
    if (Succeeded(result)) MarkConstants(0, m_vsConstants.b[start], sizeof(int32_t) * 4 * count);
    return result;
}

HResult Device::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    const HResult result = CopyRegisters(m_psConstants.c, kFloatConstantCount, start, data, count);
    if (Succeeded(result)) MarkConstants(1, m_psConstants.c[start], sizeof(float) * 4 * count);
    return result;
}

HResult Device::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    const HResult result = CopyRegisters(m_psConstants.i, kIntConstantCount, start, data, count);
    if (Succeeded(result)) MarkConstants(1, m_psConstants.i[start], sizeof(int32_t) * 4 * count);
    return result;
}

HResult Device::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    const HResult result = CopyFlags(m_psConstants.b, start, data, count);
    if (Succeeded(result)) MarkConstants(1, m_psConstants.b[start], sizeof(int32_t) * 4 * count);
    return result;
}

HResult Device::GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) const
{
    // Same bounds rule as CopyRegisters. The values come from the stored block, so no GL query is
    // needed.
    if (!data || start >= kFloatConstantCount || count > kFloatConstantCount - start) return ERR_INVALIDCALL;
    std::memcpy(data, m_vsConstants.c[start], sizeof(float) * 4 * count);
    return S_OK_RESULT;
}

HResult Device::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) const
{
    if (!data || start >= kFloatConstantCount || count > kFloatConstantCount - start) return ERR_INVALIDCALL;
    std::memcpy(data, m_psConstants.c[start], sizeof(float) * 4 * count);
    return S_OK_RESULT;
}

} // namespace pallomir::gfx
