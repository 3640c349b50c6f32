#pragma once
// A texture the engine draws into: a Core render-target slot plus a RenderTexture of the
// same name in the texture manager, so that materials and overlays can sample it.
#include "Data/CTQString.h"
#include "DemoSys/IModifierData.h"

#include <cstdint>

namespace pallomir::gfx {
class Texture;
} // namespace pallomir::gfx

namespace quarn {

class RenderTarget : public Tolvark::DemoSys::CTQModifierData<RenderTarget> {
public:
    RenderTarget() = default;
    ~RenderTarget() override;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Releases any previous slot and creates the target under `name`, or under name2,
    // name3, ... when the texture manager already knows the name (the change is logged).
    // Returns the final name; the target stays uncreated (slot -1, logged) when the device
    // has no slot for it.
    Tolvark::Data::CTQString Create(const Tolvark::Data::CTQString& name, std::uint32_t width,
                                    std::uint32_t height, bool withDepth);
    // Gives a created target a new name in place: the slot and its picture stay, the texture
    // is registered under the new name (or name2, ...) instead of the old one. An uncreated
    // target only remembers the name. Returns the final name.
    Tolvark::Data::CTQString Rename(const Tolvark::Data::CTQString& name);
    // Creates the target again under its name when the size or the depth flag changes.
    void Resize(std::uint32_t width, std::uint32_t height);
    void SetWithDepth(bool withDepth);
    // Frees the slot and removes the texture of the name; the target becomes uncreated.
    void Release();

    // Makes the target the Core's current one, cleared in its own colour when asked. Throws
    // "[quarn][rendertarget]: Rendertarget not initalized. Not set." when uncreated.
    void SetAsCurrent(bool clear);

    // Listed in PublicRenderTargets while public.
    void SetPublic(bool isPublic);
    bool IsPublic() const { return m_byPublic != 0; }

    bool IsCreated() const { return m_iSlot != -1; }
    int GetSlot() const { return m_iSlot; }
    const Tolvark::Data::CTQString& GetName() const { return m_CName; }
    std::uint32_t GetWidth() const { return m_uWidth; }
    std::uint32_t GetHeight() const { return m_uHeight; }
    bool HasDepth() const { return m_byWithDepth != 0; }
    std::uint32_t GetClearColor() const { return m_uClearColor; }
    void SetClearColor(std::uint32_t argb) { m_uClearColor = argb; }

    // The texture registered under the target's name, or null.
    pallomir::gfx::Texture* GetDeviceTexture();

private:
    int m_iSlot = -1;
    Tolvark::Data::CTQString m_CName;
    std::uint32_t m_uWidth = 0;
    std::uint32_t m_uHeight = 0;
    std::uint32_t m_uClearColor = 0;
    std::uint8_t m_byWithDepth = 0;
    std::uint8_t m_byPublic = 0;
};

} // namespace quarn
