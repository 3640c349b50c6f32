#pragma once
// A decoded image: one or six faces (a cube map), each with a chain of mip levels, every
// surface stored top row first in its format's memory layout. Cube faces follow the device's
// face order: +X, -X, +Y, -Y, +Z, -Z.
#include "platform/image/TQImageFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tolvark::Platform {

enum class TQImageFileType { Unknown, Jpeg, Png, Tga, Bmp, Dds };

struct TQSurface {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bytes from one row of pixels (one row of 4x4 blocks when compressed) to the next.
    std::uint32_t pitch = 0;
    std::vector<std::uint8_t> bytes;

    const std::uint8_t* Row(std::uint32_t row) const
    {
        return bytes.data() + static_cast<std::size_t>(row) * pitch;
    }
    std::uint8_t* Row(std::uint32_t row) { return bytes.data() + static_cast<std::size_t>(row) * pitch; }
};

class CTQImage {
public:
    CTQImage() = default;
    // Allocates faces x levels zeroed surfaces, level 0 of width x height, each further level
    // half the size of the one before (at least 1).
    CTQImage(TQImageFormat format, std::uint32_t width, std::uint32_t height, std::uint32_t levels = 1,
             std::uint32_t faces = 1);

    TQImageFormat GetFormat() const { return m_format; }
    std::uint32_t GetWidth() const { return m_surfaces.empty() ? 0 : m_surfaces[0].width; }
    std::uint32_t GetHeight() const { return m_surfaces.empty() ? 0 : m_surfaces[0].height; }
    std::uint32_t GetLevels() const { return m_uiLevels; }
    std::uint32_t GetFaces() const { return m_uiFaces; }
    bool IsCube() const { return m_uiFaces == 6; }
    bool IsEmpty() const { return m_surfaces.empty(); }

    // Whether the source file carried an alpha channel (a PNG with transparency, a 32-bit
    // TGA, a DDS with alpha bits or DXT2-5). DXT1 files report false: whether their blocks
    // use the transparent texel is not known without decoding them.
    bool GetSourceHadAlpha() const { return m_bSourceHadAlpha; }
    void SetSourceHadAlpha(bool hadAlpha) { m_bSourceHadAlpha = hadAlpha; }
    TQImageFileType GetFileType() const { return m_fileType; }
    void SetFileType(TQImageFileType type) { m_fileType = type; }

    const TQSurface& Surface(std::uint32_t face = 0, std::uint32_t level = 0) const
    {
        return m_surfaces[static_cast<std::size_t>(face) * m_uiLevels + level];
    }
    TQSurface& Surface(std::uint32_t face = 0, std::uint32_t level = 0)
    {
        return m_surfaces[static_cast<std::size_t>(face) * m_uiLevels + level];
    }

    // Size of mip level `level` of a chain whose level 0 is `size` long.
    static std::uint32_t LevelSize(std::uint32_t size, std::uint32_t level);

private:
    TQImageFormat m_format = TQFMT_UNKNOWN;
    std::uint32_t m_uiLevels = 0;
    std::uint32_t m_uiFaces = 0;
    bool m_bSourceHadAlpha = false;
    TQImageFileType m_fileType = TQImageFileType::Unknown;
    std::vector<TQSurface> m_surfaces;
};

} // namespace Tolvark::Platform
