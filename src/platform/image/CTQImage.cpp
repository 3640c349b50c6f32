/*
 * Allocates the surfaces of an image for each face and mip level, and computes the level sizes.
 */
#include "platform/image/CTQImage.h"

namespace Tolvark::Platform {

CTQImage::CTQImage(TQImageFormat format, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                   std::uint32_t faces)
    : m_format(format), m_uiLevels(levels), m_uiFaces(faces)
{
    // Surfaces are stored face by face, each with its whole mip chain, as Surface() expects: with
    // 3 levels, face 2 level 1 is entry 7.
    m_surfaces.reserve(static_cast<std::size_t>(faces) * levels);
    for (std::uint32_t face = 0; face < faces; ++face) {
        for (std::uint32_t level = 0; level < levels; ++level) {
            TQSurface surface;
            surface.width = LevelSize(width, level);
            surface.height = LevelSize(height, level);
            surface.pitch = static_cast<std::uint32_t>(TQRowBytes(format, surface.width));
            surface.bytes.assign(static_cast<std::size_t>(surface.pitch) * TQRowCount(format, surface.height),
                                 0);
            m_surfaces.push_back(std::move(surface));
        }
    }
}

std::uint32_t CTQImage::LevelSize(std::uint32_t size, std::uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. Size 5 gives 2 at level
    // 1 and 1 from level 2 on.
    const std::uint32_t reduced = level >= 32 ? 0 : size >> level;
    return reduced == 0 ? 1 : reduced;
}

} // namespace Tolvark::Platform
