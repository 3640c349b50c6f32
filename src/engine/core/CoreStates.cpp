/*
 * Collects render, stage and sampler states and buffer bindings, and sends them to the device just
 * before a draw. The setters write to m_stateCache and the pending bindings; TQFlushStates passes
 * on what is outstanding, and TQDrawIndexed calls it first. Textures, transforms, materials and
 * samplers beyond the cached stages skip this delay and reach the device at once. A state set
 * through the cache therefore has no effect on the device until a flush.
 */
#include "engine/core/Core.h"

#include "IO/CTQLog.h"
#include "platform/gfx/GpuBuffer.h"

#include <string>

namespace quarn {

namespace gfx = pallomir::gfx;

void Core::TQSetRenderState(std::uint32_t state, std::uint32_t value)
{
    m_stateCache.renderStates.Set(state, value);
}

void Core::TQSetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value)
{
    if (stage < StateCache::kStages) m_stateCache.stageStates[stage].Set(state, value);
}

// Samplers below kStages are cached like the other states. Higher numbers have no cache entry and
// go directly to the device, provided SamplerSlot maps them to an existing slot; otherwise, or
// without a device, the call is dropped silently.
void Core::TQSetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value)
{
    if (sampler < StateCache::kStages)
        m_stateCache.samplerStates[sampler].Set(state, value);
    else if (m_pDevice && gfx::SamplerSlot(sampler) < gfx::kSamplerSlots)
        Track(m_pDevice->SetSamplerState(sampler, state, value));
}

void Core::TQSetStreamSource(std::uint32_t stream, gfx::VertexBuffer* buffer, std::uint32_t stride)
{
    // The serial is kept beside the pointer because an address alone cannot tell a new buffer from
    // a destroyed one whose memory was reused. Streams from 8 up are ignored, and a null buffer
    // gets serial 0.
    if (stream < 8) m_pendingStreams[stream] = StreamBinding{buffer, stride, buffer ? buffer->Serial() : 0};
}

void Core::TQSetIndices(gfx::IndexBuffer* buffer)
{
    m_pendingIndices = IndexBinding{buffer, buffer ? buffer->Serial() : 0};
}

// Must run before a buffer's memory goes away, since the bindings hold plain pointers. Both
// records are cleared: if the buffer was pending and bound, they end up equal and the next flush
// makes no call for that stream. If it was only bound, the pending binding still differs and is
// sent.
void Core::TQForgetBuffer(const gfx::VertexBuffer* buffer)
{
    for (std::uint32_t stream = 0; stream < 8; ++stream) {
        if (m_pendingStreams[stream].buffer == buffer) m_pendingStreams[stream] = {};
        if (m_boundStreams[stream].buffer == buffer) m_boundStreams[stream] = {};
    }
}

void Core::TQForgetBuffer(const gfx::IndexBuffer* buffer)
{
    if (m_pendingIndices.buffer == buffer) m_pendingIndices = {};
    if (m_boundIndices.buffer == buffer) m_boundIndices = {};
}

// Sends cached states first, then the streams and the index buffer whose pending binding differs
// from the bound one. It stops at the first binding that fails, so later bindings stay pending.
// Results of the individual state calls are not checked. m_uDeviceStateCalls also counts binding
// attempts that fail.
HRESULT Core::TQFlushStates()
{
    if (!m_pDevice) return Track(E_FAIL);
    gfx::Device& device = *m_pDevice;
    m_uDeviceStateCalls += m_stateCache.renderStates.FlushPending(
        [&](unsigned state, std::uint32_t value) { device.SetRenderState(state, value); });
    for (std::uint32_t stage = 0; stage < StateCache::kStages; ++stage)
        m_uDeviceStateCalls +=
            m_stateCache.stageStates[stage].Flush(1, 32, [&](unsigned state, std::uint32_t value) {
                device.SetTextureStageState(stage, state, value);
            });
    for (std::uint32_t sampler = 0; sampler < StateCache::kStages; ++sampler)
        m_uDeviceStateCalls += m_stateCache.samplerStates[sampler].FlushPending(
            [&](unsigned state, std::uint32_t value) { device.SetSamplerState(sampler, state, value); });
    for (std::uint32_t stream = 0; stream < 8; ++stream) {
        if (m_pendingStreams[stream] == m_boundStreams[stream]) continue;
        ++m_uDeviceStateCalls;
        if (Track(device.SetStreamSource(stream, m_pendingStreams[stream].buffer, 0,
                                         m_pendingStreams[stream].stride)) < 0) {
            Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: SetStreamSource failed\r\n");
            return m_lastResult;
        }
        // Recorded only after success, so a failed stream still differs and is tried again on the
        // next flush, while streams already bound are skipped.
        m_boundStreams[stream] = m_pendingStreams[stream];
    }
    if (m_pendingIndices != m_boundIndices) {
        ++m_uDeviceStateCalls;
        if (Track(device.SetIndices(m_pendingIndices.buffer)) < 0) {
            Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: SetIndices failed.\r\n");
            return m_lastResult;
        }
        m_boundIndices = m_pendingIndices;
    }
    return Track(S_OK);
}

// Puts the fixed-function pipeline into a known opaque setup: depth test and write on, lighting
// and blending off, texture colour multiplied by diffuse. Only stage and sampler 0 are set; the
// others keep their values. The closing flush also sends whatever else was pending, including
// buffers.
HRESULT Core::TQSetDefaultStates()
{
    TQSetRenderState(gfx::RS_ZENABLE, gfx::ZB_TRUE);
    TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    TQSetRenderState(gfx::RS_ZFUNC, gfx::CMP_LESS);
    TQSetRenderState(gfx::RS_FILLMODE, gfx::FILL_SOLID);
    TQSetRenderState(gfx::RS_SHADEMODE, gfx::SHADE_GOURAUD);
    TQSetRenderState(gfx::RS_DITHERENABLE, 0);
    TQSetRenderState(gfx::RS_SPECULARENABLE, 0);
    TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    // One and zero replace the target with the source colour, so turning on blending alone still
    // draws opaquely until other factors are set.
    TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_ONE);
    TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ZERO);
    TQSetRenderState(gfx::RS_CLIPPING, 1);
    TQSetRenderState(gfx::RS_LIGHTING, 0);
    TQSetRenderState(gfx::RS_COLORVERTEX, 0);
    TQSetRenderState(gfx::RS_CULLMODE, gfx::CULL_CCW);
    TQSetRenderState(gfx::RS_AMBIENT, 0xFFFFFFFFu);
    TQSetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_MODULATE);
    TQSetTextureStageState(0, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
    TQSetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    // SELECTARG1 takes alpha from the texture alone; the second argument matters only once another
    // operation is chosen.
    TQSetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG1);
    TQSetTextureStageState(0, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
    TQSetTextureStageState(0, gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE);
    TQSetTextureStageState(0, gfx::TSS_TEXCOORDINDEX, 0);
    TQSetTextureStageState(0, gfx::TSS_TEXTURETRANSFORMFLAGS, gfx::TTFF_DISABLE);
    TQSetSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    TQSetSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    TQSetSamplerState(0, gfx::SAMP_MIPFILTER, gfx::TEXF_LINEAR);
    TQSetSamplerState(0, gfx::SAMP_ADDRESSU, gfx::TADDRESS_WRAP);
    TQSetSamplerState(0, gfx::SAMP_ADDRESSV, gfx::TADDRESS_WRAP);
    return TQFlushStates();
}

HRESULT Core::TQSetShaderDefaultConstants()
{
    // Four floats fill one register, so the 12 values take three: register 12 holds ones, 13 holds
    // halves and 14 holds zeros.
    static const float kConstants[12] = {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0};
    return TQSetVSConstantFloat(12, kConstants, 3);
}

HRESULT Core::TQSetTexture(std::uint32_t stage, gfx::Texture* texture)
{
    if (!m_pDevice) return Track(E_FAIL);
    if (stage >= StateCache::kStages) {
        if (gfx::SamplerSlot(stage) >= gfx::kSamplerSlots) return Track(E_FAIL);
        return Track(m_pDevice->SetTexture(stage, texture));
    }
    // A texture already recorded for the stage needs no device call. The record changes only after
    // success, so repeating a failed call reaches the device again.
    if (m_stageTextures[stage] == texture) return S_OK;
    if (Track(m_pDevice->SetTexture(stage, texture)) < 0) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: Could not set texture for stage " +
                                       std::to_string(stage) + ".\r\n");
        return m_lastResult;
    }
    m_stageTextures[stage] = texture;
    return S_OK;
}

// The matrix is stored before the device is tested, so m_world holds the latest request even when
// the call fails. View and projection work the same way.
HRESULT Core::TQSetWorld(const gfx::Matrix& matrix)
{
    m_world = matrix;
    return m_pDevice ? Track(m_pDevice->SetTransform(gfx::TS_WORLD, matrix)) : E_FAIL;
}

HRESULT Core::TQSetView(const gfx::Matrix& matrix)
{
    m_view = matrix;
    return m_pDevice ? Track(m_pDevice->SetTransform(gfx::TS_VIEW, matrix)) : E_FAIL;
}

HRESULT Core::TQSetProjection(const gfx::Matrix& matrix)
{
    m_projection = matrix;
    return m_pDevice ? Track(m_pDevice->SetTransform(gfx::TS_PROJECTION, matrix)) : E_FAIL;
}

HRESULT Core::TQSetTransform(std::uint32_t state, const gfx::Matrix& matrix)
{
    // These three go through their own setters so that the stored matrices stay in step with the
    // device.
    if (state == gfx::TS_WORLD) return TQSetWorld(matrix);
    if (state == gfx::TS_VIEW) return TQSetView(matrix);
    if (state == gfx::TS_PROJECTION) return TQSetProjection(matrix);
    return m_pDevice ? Track(m_pDevice->SetTransform(state, matrix)) : E_FAIL;
}

HRESULT Core::TQSetMaterial(const gfx::Material& material)
{
    if (!m_pDevice || Track(m_pDevice->SetMaterial(material)) < 0) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: Could not set material!!!\r\n");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Core::TQDrawIndexed(int baseVertex, std::uint32_t minIndex, std::uint32_t vertexCount,
                            std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    // A failed flush cancels the draw. The flush also fails without a device, which is why
    // m_pDevice can be used below without another test. In a triangle list, a primitiveCount of 2
    // reads 6 indices from startIndex.
    if (TQFlushStates() < 0) return m_lastResult;
    return Track(m_pDevice->DrawIndexedPrimitive(gfx::PT_TRIANGLELIST, baseVertex, minIndex, vertexCount,
                                                 startIndex, primitiveCount));
}

} // namespace quarn
