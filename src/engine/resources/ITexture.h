#pragma once
// A texture known by name. It is modifier data too, so a modifier can hand a texture to
// another through a slot. The sampling settings (filters, address modes) are kept here and
// applied by whoever binds the texture. The order of the virtual operations is fixed:
// destructor, size, Load, Unload, device-texture accessor.
#include "DemoSys/IModifierData.h"
#include "engine/resources/Ressource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pallomir::gfx {
class Texture;
} // namespace pallomir::gfx

namespace quarn {

class ITexture : public Ressource, public Tolvark::DemoSys::CTQModifierData<ITexture> {
public:
    // Filter and address numbers as the device numbers them.
    enum : std::uint32_t { FILTER_NONE = 0, FILTER_POINT = 1, FILTER_LINEAR = 2, FILTER_ANISOTROPIC = 3 };
    enum : std::uint32_t { ADDRESS_WRAP = 1, ADDRESS_MIRROR = 2, ADDRESS_CLAMP = 3, ADDRESS_BORDER = 4 };
    enum : std::uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1 };

    explicit ITexture(const Tolvark::Data::CTQString& name);
    ~ITexture() override;

    // Bytes of every level of every face at the texture's format (4 bytes a texel when the
    // format is not known yet).
    std::uint32_t GetSize() const override;
    bool Load() override = 0;
    // Releases the device texture; the object stays and can load again.
    void Unload() override;
    // The device texture, or null when there is none.
    virtual pallomir::gfx::Texture* GetDeviceTexture();

    std::uint32_t GetWidth() const { return m_uWidth; }
    std::uint32_t GetHeight() const { return m_uHeight; }
    std::uint32_t GetLevels() const { return m_uLevels; }
    std::uint32_t GetFormat() const { return m_uFormat; }
    std::uint32_t GetPool() const { return m_uPool; }
    bool IsCube() const { return m_byCube != 0; }

    std::uint32_t GetMinFilter() const { return m_uMinFilter; }
    std::uint32_t GetMagFilter() const { return m_uMagFilter; }
    std::uint32_t GetMipFilter() const { return m_uMipFilter; }
    void SetMinFilter(std::uint32_t filter) { m_uMinFilter = filter; }
    void SetMagFilter(std::uint32_t filter) { m_uMagFilter = filter; }
    void SetMipFilter(std::uint32_t filter) { m_uMipFilter = filter; }
    std::uint32_t GetAddressU() const { return m_uAddressU; }
    std::uint32_t GetAddressV() const { return m_uAddressV; }
    void SetAddressU(std::uint32_t mode) { m_uAddressU = mode; }
    void SetAddressV(std::uint32_t mode) { m_uAddressV = mode; }

protected:
    // Takes a device texture and reads width, height, levels, format and pool from it.
    void Adopt(std::unique_ptr<pallomir::gfx::Texture> texture);
    // Opens the texture's name through the data-file opener and hands the file's bytes to
    // decode. False with the reason in failure when the file is missing, empty or cannot be
    // read; otherwise decode's answer, with failure left empty (decode reports its own).
    bool LoadDataFile(const std::function<bool(const void*, std::size_t)>& decode, std::string& failure);

    std::uint32_t m_uWidth = 0;
    std::uint32_t m_uHeight = 0;
    std::uint32_t m_uLevels = 0;
    std::uint32_t m_uFormat = 0;
    std::uint32_t m_uPool = POOL_MANAGED;
    std::uint8_t m_byCube = 0;
    std::uint32_t m_uMinFilter = FILTER_ANISOTROPIC;
    std::uint32_t m_uMagFilter = FILTER_LINEAR;
    std::uint32_t m_uMipFilter = FILTER_LINEAR;
    std::uint32_t m_uAddressU = ADDRESS_WRAP;
    std::uint32_t m_uAddressV = ADDRESS_WRAP;
    std::unique_ptr<pallomir::gfx::Texture> m_pDeviceTexture;
};

} // namespace quarn
