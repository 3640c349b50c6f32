/*
 * Ties a Core slot to a RenderTexture in the texture manager and keeps the two in step. Create
 * obtains both, Release gives both back, and Resize and SetWithDepth go through Create, so the
 * picture does not survive them, while Rename swaps only the texture entry. A slot of -1 marks the
 * uncreated state that the other methods test.
 */
#include "engine/resources/RenderTarget.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/resources/PublicRenderTargets.h"
#include "engine/resources/RenderTargetStack.h"
#include "engine/resources/RenderTexture.h"
#include "engine/resources/TQTextureImages.h"
#include "engine/resources/TextureManager.h"

#include <memory>

namespace quarn {

using Tolvark::Data::CTQString;

RenderTarget::~RenderTarget()
{
    // The stack and the public list hold plain pointers, so both let go first. The removed event
    // is raised while the name, slot and texture still exist.
    TQForgetRenderTarget(this);
    if (m_byPublic) PublicRenderTargets::Instance().Remove(this);
    Release();
}

CTQString RenderTarget::Create(const CTQString& name, std::uint32_t width, std::uint32_t height,
                               bool withDepth)
{
    // Comes before the name check, so that creating again under the same name finds it free: "rt"
    // stays "rt" and does not become "rt2".
    Release();
    Core& core = Core::Instance();
    const HRESULT slot = core.IsInitialised() ? core.TQCreateRenderTarget(width, height, withDepth) : E_FAIL;
    TextureManager* manager = GetTextureManager();
    CTQString finalName = name;
    if (manager && manager->HasRessource(name)) {
        finalName = manager->MakeFreeName(name);
        Tolvark::IO::CTQLog::Instance().Info("[quarn][rendertarget]: Changed name of rt to " +
                                             finalName.Str() + "\r\n");
    }
    // Name, size and depth are kept even when the slot failed, so a later Resize to another size
    // can try again.
    m_CName = finalName;
    m_uWidth = width;
    m_uHeight = height;
    m_byWithDepth = withDepth ? 1 : 0;
    if (slot < 0) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn][rendertarget]: Could not create render target " +
                                       finalName.Str() + ".\r\n");
        return finalName;
    }
    m_iSlot = slot;
    // The slot must be stored first, because the RenderTexture constructor reads its size from it.
    if (manager) manager->RegisterRessource(std::make_unique<RenderTexture>(finalName, m_iSlot), true);
    return finalName;
}

CTQString RenderTarget::Rename(const CTQString& name)
{
    if (name == m_CName) return m_CName;
    TextureManager* manager = GetTextureManager();
    if (!IsCreated() || !manager) {
        m_CName = name;
        return m_CName;
    }
    auto* own = dynamic_cast<RenderTexture*>(manager->FindRessource(m_CName));
    // The old entry goes before the new name is tested. Its Unload does nothing, so slot and
    // picture stay, but pointers to the old texture object end here.
    if (own && own->GetSlot() == m_iSlot) manager->RemoveRessource(m_CName);
    CTQString finalName = name;
    if (manager->HasRessource(name)) {
        finalName = manager->MakeFreeName(name);
        Tolvark::IO::CTQLog::Instance().Info("[quarn][rendertarget]: Changed name of rt to " +
                                             finalName.Str() + "\r\n");
    }
    m_CName = finalName;
    manager->RegisterRessource(std::make_unique<RenderTexture>(finalName, m_iSlot), true);
    return finalName;
}

void RenderTarget::Resize(std::uint32_t width, std::uint32_t height)
{
    if (width == m_uWidth && height == m_uHeight) return;
    // With neither slot nor name there is nothing to create again; the size just waits in the
    // field.
    if (!IsCreated() && m_CName.IsEmpty()) {
        m_uWidth = width;
        m_uHeight = height;
        return;
    }
    const CTQString name = m_CName;
    Create(name, width, height, HasDepth());
}

void RenderTarget::SetWithDepth(bool withDepth)
{
    if (withDepth == HasDepth()) return;
    if (!IsCreated() && m_CName.IsEmpty()) {
        m_byWithDepth = withDepth ? 1 : 0;
        return;
    }
    const CTQString name = m_CName;
    Create(name, m_uWidth, m_uHeight, withDepth);
}

void RenderTarget::Release()
{
    if (m_iSlot == -1) return;
    TextureManager* manager = GetTextureManager();
    if (manager) {
        ITexture* texture = manager->FindRessource(m_CName);
        auto* own = dynamic_cast<RenderTexture*>(texture);
        // The entry under this name may by now be another texture, so it goes only when it refers
        // to this slot.
        if (own && own->GetSlot() == m_iSlot) manager->RemoveRessource(m_CName);
    }
    // Must precede the release of the slot, so that no stage still has its texture bound.
    TQUnbindStageTextures();
    Core::Instance().ReleaseRenderTarget(m_iSlot);
    m_iSlot = -1;
}

void RenderTarget::SetAsCurrent(bool clear)
{
    if (m_iSlot == -1)
        throw Tolvark::Data::Exceptions::CTQException(
            "[quarn][rendertarget]: Rendertarget not initalized. Not set.");
    Core& core = Core::Instance();
    const std::uint32_t previous = core.GetClearColor();
    // The clear colour belongs to the Core, so it is lent for this one call and then put back.
    core.SetClearColor(m_uClearColor);
    core.TQSetRenderTarget(core.GetRenderTarget(m_iSlot), clear);
    core.SetClearColor(previous);
}

void RenderTarget::SetPublic(bool isPublic)
{
    if (isPublic == IsPublic()) return;
    m_byPublic = isPublic ? 1 : 0;
    if (isPublic)
        PublicRenderTargets::Instance().Add(this);
    else
        PublicRenderTargets::Instance().Remove(this);
}

pallomir::gfx::Texture* RenderTarget::GetDeviceTexture()
{
    TextureManager* manager = GetTextureManager();
    ITexture* texture = manager ? manager->FindRessource(m_CName) : nullptr;
    return texture ? texture->GetDeviceTexture() : nullptr;
}

} // namespace quarn
