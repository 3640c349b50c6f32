/*
 * Shows a Core render-target slot as a texture by asking the Core for the slot number on each
 * access, so no device pointer is kept. Width and height are copied once, at construction.
 */
#include "engine/resources/RenderTexture.h"

#include "engine/core/Core.h"

namespace quarn {

RenderTexture::RenderTexture(const Tolvark::Data::CTQString& name, int slot) : ITexture(name), m_iSlot(slot)
{
    // An empty slot leaves the size at zero and the texture not loaded.
    if (CoreRenderTarget* target = Core::Instance().GetRenderTarget(slot)) {
        m_uWidth = target->uWidth;
        m_uHeight = target->uHeight;
        m_uLevels = 1;
        m_uFormat = 21; // A8R8G8B8, as every render target of the Core
        m_uPool = POOL_DEFAULT;
        m_bLoaded = true;
    }
}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::Load()
{
    m_bLoaded = Core::Instance().GetRenderTarget(m_iSlot) != nullptr;
    return m_bLoaded;
}

pallomir::gfx::Texture* RenderTexture::GetDeviceTexture()
{
    CoreRenderTarget* target = Core::Instance().GetRenderTarget(m_iSlot);
    return target ? target->pTexture.get() : nullptr;
}

std::uint32_t RenderTexture::GetSize() const
{
    return m_uWidth * m_uHeight * 4;
}

} // namespace quarn
