#pragma once
// The pixel formats of the whole system (decoded images, textures and surfaces of the
// graphics device, display modes, depth buffers) and what is known of each. Scripts, scene
// files and the editor carry these numbers, so every value is the one of the Windows
// graphics API the system was designed on; compressed formats carry their four-character
// code ('DXT1' = 0x31545844). Uncompressed formats are little-endian words: A8R8G8B8 lies in
// memory as B, G, R, A; A8L8 as L, A. Compressed formats are stored as rows of 4x4 blocks.
#include "platform/TQFourCC.h"

#include <cstddef>
#include <cstdint>

namespace Tolvark::Platform {

enum TQPixelFormat : std::uint32_t {
    TQFMT_UNKNOWN = 0,
    TQFMT_R8G8B8 = 20,
    TQFMT_A8R8G8B8 = 21,
    TQFMT_X8R8G8B8 = 22,
    TQFMT_R5G6B5 = 23,
    TQFMT_X1R5G5B5 = 24,
    TQFMT_A1R5G5B5 = 25,
    TQFMT_A4R4G4B4 = 26,
    TQFMT_R3G3B2 = 27,
    TQFMT_A8 = 28,
    TQFMT_A8R3G3B2 = 29,
    TQFMT_X4R4G4B4 = 30,
    TQFMT_A2B10G10R10 = 31,
    TQFMT_A8B8G8R8 = 32,
    TQFMT_X8B8G8R8 = 33,
    TQFMT_G16R16 = 34,
    TQFMT_A2R10G10B10 = 35,
    TQFMT_A16B16G16R16 = 36,
    TQFMT_A8P8 = 40,
    TQFMT_P8 = 41,
    TQFMT_L8 = 50,
    TQFMT_A8L8 = 51,
    TQFMT_A4L4 = 52,
    TQFMT_V8U8 = 60,
    TQFMT_L6V5U5 = 61,
    TQFMT_X8L8V8U8 = 62,
    TQFMT_Q8W8V8U8 = 63,
    TQFMT_V16U16 = 64,
    TQFMT_A2W10V10U10 = 67,
    TQFMT_D16_LOCKABLE = 70,
    TQFMT_D32 = 71,
    TQFMT_D15S1 = 73,
    TQFMT_D24S8 = 75,
    TQFMT_D24X8 = 77,
    TQFMT_D24X4S4 = 79,
    TQFMT_D16 = 80,
    TQFMT_L16 = 81,
    TQFMT_D32F_LOCKABLE = 82,
    TQFMT_D24FS8 = 83,
    TQFMT_INDEX16 = 101,
    TQFMT_INDEX32 = 102,
    TQFMT_Q16W16V16U16 = 110,
    TQFMT_R16F = 111,
    TQFMT_G16R16F = 112,
    TQFMT_A16B16G16R16F = 113,
    TQFMT_R32F = 114,
    TQFMT_G32R32F = 115,
    TQFMT_A32B32G32R32F = 116,
    TQFMT_DXT1 = TQMakeFourCC('D', 'X', 'T', '1'),
    TQFMT_DXT2 = TQMakeFourCC('D', 'X', 'T', '2'),
    TQFMT_DXT3 = TQMakeFourCC('D', 'X', 'T', '3'),
    TQFMT_DXT4 = TQMakeFourCC('D', 'X', 'T', '4'),
    TQFMT_DXT5 = TQMakeFourCC('D', 'X', 'T', '5'),
};

struct TQPixelFormatFacts {
    TQPixelFormat format;
    const char* name; // "A8R8G8B8", "DXT1", ...
    // Bytes of one pixel, or of one 4x4 block when compressed.
    std::uint8_t unitBytes;
    bool compressed;
    // Bits of the narrowest colour channel (luminance counts as colour); 0 for formats
    // without colour: alpha only, palette indices, signed (bump map) data, depth, indices.
    std::uint8_t colourBits;
    std::uint8_t alphaBits; // DXT1 counts one: its blocks may hold transparent texels
    std::uint8_t depthBits;
    std::uint8_t stencilBits;
};

// Every format but TQFMT_UNKNOWN, by increasing number.
inline constexpr TQPixelFormatFacts kTQPixelFormats[] = {
    // {format, name, unit bytes, compressed, bits of colour, alpha, depth, stencil}
    {TQFMT_R8G8B8, "R8G8B8", 3, false, 8, 0, 0, 0},
    {TQFMT_A8R8G8B8, "A8R8G8B8", 4, false, 8, 8, 0, 0},
    {TQFMT_X8R8G8B8, "X8R8G8B8", 4, false, 8, 0, 0, 0},
    {TQFMT_R5G6B5, "R5G6B5", 2, false, 5, 0, 0, 0},
    {TQFMT_X1R5G5B5, "X1R5G5B5", 2, false, 5, 0, 0, 0},
    {TQFMT_A1R5G5B5, "A1R5G5B5", 2, false, 5, 1, 0, 0},
    {TQFMT_A4R4G4B4, "A4R4G4B4", 2, false, 4, 4, 0, 0},
    {TQFMT_R3G3B2, "R3G3B2", 1, false, 2, 0, 0, 0},
    {TQFMT_A8, "A8", 1, false, 0, 8, 0, 0},
    {TQFMT_A8R3G3B2, "A8R3G3B2", 2, false, 2, 8, 0, 0},
    {TQFMT_X4R4G4B4, "X4R4G4B4", 2, false, 4, 0, 0, 0},
    {TQFMT_A2B10G10R10, "A2B10G10R10", 4, false, 10, 2, 0, 0},
    {TQFMT_A8B8G8R8, "A8B8G8R8", 4, false, 8, 8, 0, 0},
    {TQFMT_X8B8G8R8, "X8B8G8R8", 4, false, 8, 0, 0, 0},
    {TQFMT_G16R16, "G16R16", 4, false, 16, 0, 0, 0},
    {TQFMT_A2R10G10B10, "A2R10G10B10", 4, false, 10, 2, 0, 0},
    {TQFMT_A16B16G16R16, "A16B16G16R16", 8, false, 16, 16, 0, 0},
    {TQFMT_A8P8, "A8P8", 2, false, 0, 8, 0, 0},
    {TQFMT_P8, "P8", 1, false, 0, 0, 0, 0},
    {TQFMT_L8, "L8", 1, false, 8, 0, 0, 0},
    {TQFMT_A8L8, "A8L8", 2, false, 8, 8, 0, 0},
    {TQFMT_A4L4, "A4L4", 1, false, 4, 4, 0, 0},
    {TQFMT_V8U8, "V8U8", 2, false, 0, 0, 0, 0},
    {TQFMT_L6V5U5, "L6V5U5", 2, false, 6, 0, 0, 0},
    {TQFMT_X8L8V8U8, "X8L8V8U8", 4, false, 8, 0, 0, 0},
    {TQFMT_Q8W8V8U8, "Q8W8V8U8", 4, false, 0, 0, 0, 0},
    {TQFMT_V16U16, "V16U16", 4, false, 0, 0, 0, 0},
    {TQFMT_A2W10V10U10, "A2W10V10U10", 4, false, 0, 2, 0, 0},
    {TQFMT_D16_LOCKABLE, "D16_LOCKABLE", 2, false, 0, 0, 16, 0},
    {TQFMT_D32, "D32", 4, false, 0, 0, 32, 0},
    {TQFMT_D15S1, "D15S1", 2, false, 0, 0, 15, 1},
    {TQFMT_D24S8, "D24S8", 4, false, 0, 0, 24, 8},
    {TQFMT_D24X8, "D24X8", 4, false, 0, 0, 24, 0},
    {TQFMT_D24X4S4, "D24X4S4", 4, false, 0, 0, 24, 4},
    {TQFMT_D16, "D16", 2, false, 0, 0, 16, 0},
    {TQFMT_L16, "L16", 2, false, 16, 0, 0, 0},
    {TQFMT_D32F_LOCKABLE, "D32F_LOCKABLE", 4, false, 0, 0, 32, 0},
    {TQFMT_D24FS8, "D24FS8", 4, false, 0, 0, 24, 8},
    {TQFMT_INDEX16, "INDEX16", 2, false, 0, 0, 0, 0},
    {TQFMT_INDEX32, "INDEX32", 4, false, 0, 0, 0, 0},
    {TQFMT_Q16W16V16U16, "Q16W16V16U16", 8, false, 0, 0, 0, 0},
    {TQFMT_R16F, "R16F", 2, false, 16, 0, 0, 0},
    {TQFMT_G16R16F, "G16R16F", 4, false, 16, 0, 0, 0},
    {TQFMT_A16B16G16R16F, "A16B16G16R16F", 8, false, 16, 16, 0, 0},
    {TQFMT_R32F, "R32F", 4, false, 32, 0, 0, 0},
    {TQFMT_G32R32F, "G32R32F", 8, false, 32, 0, 0, 0},
    {TQFMT_A32B32G32R32F, "A32B32G32R32F", 16, false, 32, 32, 0, 0},
    {TQFMT_DXT1, "DXT1", 8, true, 5, 1, 0, 0},
    {TQFMT_DXT2, "DXT2", 16, true, 5, 4, 0, 0},
    {TQFMT_DXT3, "DXT3", 16, true, 5, 4, 0, 0},
    {TQFMT_DXT4, "DXT4", 16, true, 5, 8, 0, 0},
    {TQFMT_DXT5, "DXT5", 16, true, 5, 8, 0, 0},
};
inline constexpr std::size_t kTQPixelFormatCount = sizeof kTQPixelFormats / sizeof kTQPixelFormats[0];

// The place of a format number in the table; kTQPixelFormatCount for numbers that name no
// format (TQFMT_UNKNOWN too).
constexpr std::size_t TQPixelFormatIndex(std::uint32_t format)
{
    std::size_t low = 0, high = kTQPixelFormatCount;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (kTQPixelFormats[middle].format < format)
            low = middle + 1;
        else
            high = middle;
    }
    return low < kTQPixelFormatCount && kTQPixelFormats[low].format == format ? low : kTQPixelFormatCount;
}

// The facts of a format number; null for numbers that name no format (TQFMT_UNKNOWN too).
constexpr const TQPixelFormatFacts* TQFindPixelFormat(std::uint32_t format)
{
    const std::size_t index = TQPixelFormatIndex(format);
    return index < kTQPixelFormatCount ? &kTQPixelFormats[index] : nullptr;
}

// The facts of a format, a row of zeros for numbers that name no format. The facts below read
// it rather than testing a pointer: the undefined-behaviour sanitizer makes a null test of a
// table address unusable in constant expressions.
constexpr TQPixelFormatFacts TQPixelFormatFactsOf(std::uint32_t format)
{
    const std::size_t index = TQPixelFormatIndex(format);
    return index < kTQPixelFormatCount ? kTQPixelFormats[index] : TQPixelFormatFacts{};
}

// The facts below are 0 (false) for numbers that name no format.
constexpr std::uint32_t TQFormatUnitBytes(TQPixelFormat format)
{
    return TQPixelFormatFactsOf(format).unitBytes;
}
constexpr bool TQIsCompressed(TQPixelFormat format)
{
    return TQPixelFormatFactsOf(format).compressed;
}
constexpr std::uint32_t TQColorChannelBits(TQPixelFormat format)
{
    return TQPixelFormatFactsOf(format).colourBits;
}
constexpr std::uint32_t TQAlphaChannelBits(TQPixelFormat format)
{
    return TQPixelFormatFactsOf(format).alphaBits;
}
constexpr std::uint32_t TQDepthBits(TQPixelFormat format)
{
    return TQPixelFormatFactsOf(format).depthBits;
}
constexpr std::uint32_t TQStencilBits(TQPixelFormat format)
{
    return TQPixelFormatFactsOf(format).stencilBits;
}

} // namespace Tolvark::Platform
