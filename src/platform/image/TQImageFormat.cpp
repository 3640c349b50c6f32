#include "platform/image/TQImageFormat.h"

namespace Tolvark::Platform {

bool TQIsCompressed(TQImageFormat format)
{
    switch (format) {
    case TQFMT_DXT1:
    case TQFMT_DXT2:
    case TQFMT_DXT3:
    case TQFMT_DXT4:
    case TQFMT_DXT5:
        return true;
    default:
        return false;
    }
}

std::uint32_t TQFormatUnitBytes(TQImageFormat format)
{
    switch (format) {
    case TQFMT_A8R8G8B8:
    case TQFMT_X8R8G8B8:
        return 4;
    case TQFMT_R8G8B8:
        return 3;
    case TQFMT_R5G6B5:
    case TQFMT_X1R5G5B5:
    case TQFMT_A1R5G5B5:
    case TQFMT_A4R4G4B4:
    case TQFMT_X4R4G4B4:
    case TQFMT_A8L8:
        return 2;
    case TQFMT_A8:
    case TQFMT_L8:
        return 1;
    case TQFMT_DXT1:
        return 8;
    case TQFMT_DXT2:
    case TQFMT_DXT3:
    case TQFMT_DXT4:
    case TQFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

bool TQFormatHasAlpha(TQImageFormat format)
{
    switch (format) {
    case TQFMT_A8R8G8B8:
    case TQFMT_A1R5G5B5:
    case TQFMT_A4R4G4B4:
    case TQFMT_A8:
    case TQFMT_A8L8:
    case TQFMT_DXT1:
    case TQFMT_DXT2:
    case TQFMT_DXT3:
    case TQFMT_DXT4:
    case TQFMT_DXT5:
        return true;
    default:
        return false;
    }
}

std::string TQFormatName(TQImageFormat format)
{
    switch (format) {
    case TQFMT_R8G8B8:
        return "R8G8B8";
    case TQFMT_A8R8G8B8:
        return "A8R8G8B8";
    case TQFMT_X8R8G8B8:
        return "X8R8G8B8";
    case TQFMT_R5G6B5:
        return "R5G6B5";
    case TQFMT_X1R5G5B5:
        return "X1R5G5B5";
    case TQFMT_A1R5G5B5:
        return "A1R5G5B5";
    case TQFMT_A4R4G4B4:
        return "A4R4G4B4";
    case TQFMT_X4R4G4B4:
        return "X4R4G4B4";
    case TQFMT_A8:
        return "A8";
    case TQFMT_L8:
        return "L8";
    case TQFMT_A8L8:
        return "A8L8";
    default:
        break;
    }
    if (TQIsCompressed(format)) {
        std::string code(4, ' ');
        for (int i = 0; i < 4; ++i)
            code[i] = static_cast<char>((format >> (8 * i)) & 0xFF);
        return code;
    }
    return std::to_string(static_cast<std::uint32_t>(format));
}

std::uint64_t TQRowBytes(TQImageFormat format, std::uint32_t width)
{
    const std::uint64_t unit = TQFormatUnitBytes(format);
    if (TQIsCompressed(format)) return unit * ((static_cast<std::uint64_t>(width) + 3) / 4);
    return unit * width;
}

std::uint32_t TQRowCount(TQImageFormat format, std::uint32_t height)
{
    if (TQIsCompressed(format))
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(height) + 3) / 4);
    return height;
}

} // namespace Tolvark::Platform
