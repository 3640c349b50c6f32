/*
 * Combines two input pictures by drawing one full-target quad with each pass of an effect file.
 * SetGeometry prepares the corners on the CPU and marks them dirty, and Render has EnsureQuad
 * bring them to the device when needed. Render then binds the inputs to the effect's parameters
 * and runs the passes of the selected technique. The effect material is owned here and registered
 * with the Renderable base, and every replacement must update both.
 */
#include "engine/effects/Mixer.h"

#include "Data/Color.h"
#include "DemoSys/TQInfoLog.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectTarget.h"
#include "engine/fx/FXMaterial.h"
#include "engine/resources/RenderTarget.h"
#include "platform/fx/Effect.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/GpuBuffer.h"

#include <cstring>
#include <string>

namespace gfx = pallomir::gfx;

namespace quarn {

Mixer::Mixer(std::uint32_t width, std::uint32_t height) : m_pFX(std::make_unique<fx::FXMaterial>())
{
    // Calls the base version explicitly, because this class's own SetMaterial refuses whatever it
    // is given.
    Renderable::SetMaterial(m_pFX.get());
    SetGeometry(width, height);
}

Mixer::~Mixer()
{
    if (m_pQuad) Core::Instance().TQForgetBuffer(m_pQuad.get());
}

void Mixer::LoadEffect(const Tolvark::Data::CTQString& fileName)
{
    auto fresh = std::make_unique<fx::FXMaterial>();
    // Loading goes into a separate object, so an exception here leaves the current effect in
    // place.
    fresh->Load(fileName);
    // This frees the old material while the base still points to it, so the base must be given the
    // new pointer straight away.
    m_pFX = std::move(fresh);
    Renderable::SetMaterial(m_pFX.get());
    // The new effect has none of the textures bound to the old one.
    SetInputs(m_pInputs[0], m_pInputs[1]);
}

bool Mixer::IsEffectLoaded() const
{
    return m_pFX->IsEffectLoaded();
}

void Mixer::SetInputs(RenderTarget* first, RenderTarget* second)
{
    m_pInputs[0] = first;
    m_pInputs[1] = second;
}

void Mixer::SetGeometry(std::uint32_t width, std::uint32_t height)
{
    // Clip space is 2 units wide, so one pixel of a 640 wide target is 2 / 640 and this value, 1 /
    // 640, is half a pixel. The left edge becomes -1.0015625 and the right 0.9984375. A size of 0
    // gives no shift instead of a division by zero.
    m_fInvWidth = width ? 1.0f / float(width) : 0.0f;
    m_fInvHeight = height ? 1.0f / float(height) : 0.0f;
    const float left = -1.0f - m_fInvWidth, right = 1.0f - m_fInvWidth;
    const float top = 1.0f - m_fInvHeight, bottom = -1.0f - m_fInvHeight;
    const std::uint32_t white = Color::Pack(1.0f, 1.0f, 1.0f, 1.0f);
    // The order top-left, top-right, bottom-left, bottom-right suits a triangle strip, whose two
    // triangles share corners 1 and 2.
    m_quad[0] = {left, top, 0.0f, white, 0.0f, 0.0f};
    m_quad[1] = {right, top, 0.0f, white, 1.0f, 0.0f};
    m_quad[2] = {left, bottom, 0.0f, white, 0.0f, 1.0f};
    m_quad[3] = {right, bottom, 0.0f, white, 1.0f, 1.0f};
    m_world = gfx::Matrix{};
    m_bQuadDirty = true;
}

void Mixer::SetMaterial(Material*)
{
    Tolvark::DemoSys::TQLogInfo(nullptr, std::string(kRefused) + "\r\n");
}

bool Mixer::EnsureQuad()
{
    gfx::Device* device = Core::Instance().GetDevice();
    if (!device) return false;
    // The checks run left to right: the buffer is asked for its device only if it exists and is
    // not orphaned.
    if (!m_pQuad || m_pQuad->IsOrphaned() || &m_pQuad->GetDevice() != device) {
        m_pQuad = device->CreateVertexBuffer(sizeof m_quad, gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY,
                                             PostProcessingFX::kFvf, gfx::POOL_DEFAULT);
        m_bQuadDirty = true;
    }
    if (!m_pQuad) return false;
    if (m_bQuadDirty) {
        void* data = nullptr;
        // On failure the dirty flag stays set, so the next Render tries the upload again.
        if (!gfx::Succeeded(m_pQuad->Lock(0, sizeof m_quad, &data, gfx::LOCK_DISCARD)) || !data) return false;
        std::memcpy(data, m_quad, sizeof m_quad);
        m_pQuad->Unlock();
        m_bQuadDirty = false;
    }
    return true;
}

void Mixer::Render(float seconds)
{
    if (!IsEffectLoaded() || !EnsureQuad()) return;
    Core& core = Core::Instance();
    TQMakeEffectOutputCurrent(m_pOutputTarget, false);
    m_pFX->SelectTechnique(m_iTechnique);
    pallomir::fx::Effect& effect = *m_pFX->GetEffect();
    const char* const names[2] = {"INPUT_TEXTURE1", "INPUT_TEXTURE2"};
    for (int i = 0; i < 2; ++i) {
        // A missing input is skipped, so its parameter is left as it was.
        if (!m_pInputs[i]) continue;
        // The semantic is tried first and the parameter's own name second; a negative handle means
        // not found. An effect with neither simply does not receive that input.
        int handle = effect.FindParameterBySemantic(names[i]);
        if (handle < 0) handle = effect.FindParameter(names[i]);
        if (handle >= 0) effect.SetTexture(handle, m_pInputs[i]->GetDeviceTexture());
    }
    core.TQSetStreamSource(0, m_pQuad.get(), sizeof(PostQuadVertex));
    if (core.TQSetFVF(PostProcessingFX::kFvf) < 0)
        Tolvark::IO::TQLogErrorNoThrow("[quarn][core]: Could not set fvf.");
    fx::FXDrawContext context;
    context.world = m_world;
    context.time = seconds;
    const unsigned passes = m_pFX->Begin(context);
    for (unsigned p = 0; p < passes; ++p) {
        if (!m_pFX->BeginPass(p))
            Tolvark::IO::TQLogErrorNoThrow("[quarn][mixer]: BeginPass for pass " + std::to_string(p) +
                                           " in effect renderqueue failed.");
        // Parameter changes made inside an open pass reach the device only once they are
        // committed.
        m_pFX->CommitChanges();
        // The draw below goes straight to the device instead of through the core, so the core's
        // states have to be flushed by hand first.
        core.TQFlushStates();
        core.GetDevice()->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2);
        if (!m_pFX->EndPass())
            Tolvark::IO::TQLogErrorNoThrow("[quarn][mixer]: EndPass for pass " + std::to_string(p) +
                                           " in effect renderqueue failed.");
    }
    m_pFX->End();
}

} // namespace quarn
