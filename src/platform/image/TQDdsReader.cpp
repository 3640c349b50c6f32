/*
 * Decodes a DDS file held in memory into a CTQImage. TQReadDds parses the header, lets
 * ChooseLayout decide the surface format and whether pixels are copied or converted through bit
 * masks, and has CheckShape reject unsupported or oversized shapes. It then compares the bytes
 * needed with those present, and only after that allocates the image and fills it. The order
 * matters, since the later steps do arithmetic and pointer steps that rely on the earlier checks.
 */
#include "platform/image/TQDdsReader.h"

#include "platform/TQFourCC.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace Tolvark::Platform {
namespace {

constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kHeaderBytes = 124;
// With at most 16384 pixels a side and four bytes a pixel, a row is at most 65536 bytes and one
// surface 1 GiB, so the 64-bit size sums cannot overflow.
constexpr std::uint32_t kMaxEdge = 16384;

// Header flags.
constexpr std::uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr std::uint32_t DDSD_DEPTH = 0x800000;
// Pixel format flags.
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_ALPHA = 0x2;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;
constexpr std::uint32_t DDPF_LUMINANCE = 0x20000;
// Caps2 flags.
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr std::uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
constexpr std::uint32_t DDSCAPS2_VOLUME = 0x200000;

// Reading byte by byte works at any alignment and byte order. The casts keep the top byte's shift
// out of signed int.
std::uint32_t ReadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct DdsHeader {
    std::uint32_t size, flags, height, width, depth, mipCount;
    std::uint32_t pfFlags, fourCC, bitCount, rMask, gMask, bMask, aMask;
    std::uint32_t caps2;
};

// Offsets count from the end of the magic, and the caller must have made sure that 124 bytes are
// there. The values are listed in the order DdsHeader declares its fields, so the two have to
// change together.
DdsHeader ParseHeader(const std::uint8_t* h)
{
    auto at = [h](std::size_t offset) { return ReadLe32(h + offset); };
    return DdsHeader{at(0),  at(4),  at(8),  at(12), at(20), at(24),  at(76),
                     at(80), at(84), at(88), at(92), at(96), at(100), at(108)};
}

std::string Hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// 'DXT1' in quotes, or the number when the code is not text.
std::string QuotedFourCC(std::uint32_t code)
{
    const std::string text = TQFourCCText(code);
    return text.empty() ? std::to_string(code) : "'" + text + "'";
}

// How the pixel data of the file becomes surfaces.
struct Layout {
    TQImageFormat format = TQFMT_UNKNOWN; // of the surfaces we produce
    std::uint32_t sourceUnitBytes = 0;    // of a pixel (or 4x4 block) in the file
    bool convert = false;                 // through the masks below; otherwise copied
    bool luminance = false;
    bool alphaOnly = false;
    std::uint32_t colourMasks[3] = {}; // r, g, b (luminance in the first)
    std::uint32_t alphaMask = 0;
    bool hasAlpha = false;
};

struct KnownLayout {
    TQImageFormat format;
    std::uint32_t bits, r, g, b, a;
};

// Pixel layouts that keep their format. A file has to match the bit count and all four masks
// exactly; other RGB layouts are widened to 32 bits.
constexpr KnownLayout kKeptLayouts[] = {
    {TQFMT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {TQFMT_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {TQFMT_R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
    {TQFMT_X1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {TQFMT_A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {TQFMT_A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {TQFMT_X4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0},
};

// The 32-bit case is answered first because shifting by 32 is undefined. For 16 bits, mask
// 0x1F0000 leaves 0x1F after the shift and is refused.
bool MaskFits(std::uint32_t mask, std::uint32_t bits)
{
    return bits >= 32 || (mask >> bits) == 0;
}

std::optional<Layout> CompressedLayout(std::uint32_t fourCC, std::string& error)
{
    switch (fourCC) {
    case TQFMT_DXT1:
    case TQFMT_DXT2:
    case TQFMT_DXT3:
    case TQFMT_DXT4:
    case TQFMT_DXT5: {
        Layout layout;
        // The result is dereferenced unchecked; only the five DXT codes listed above get here. The
        // convert flag stays false, so blocks are copied as they are.
        layout.format = TQFindPixelFormat(fourCC)->format;
        layout.sourceUnitBytes = TQFormatUnitBytes(layout.format);
        layout.hasAlpha = fourCC != TQFMT_DXT1;
        return layout;
    }
    case TQMakeFourCC('D', 'X', '1', '0'):
        error = "DDS files with the extended DX10 header are not supported";
        return std::nullopt;
    default:
        error = "unsupported DDS pixel format " + QuotedFourCC(fourCC);
        return std::nullopt;
    }
}

std::optional<Layout> MaskedLayout(const DdsHeader& h, std::string& error)
{
    // Alpha needs a flag and a non-zero mask. A mask without the flag is ignored, and the pixels
    // then count as opaque.
    const bool alphaBits = (h.pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) != 0 && h.aMask != 0;
    const std::uint32_t aMask = alphaBits ? h.aMask : 0;
    // Whole bytes, four at most, are what ConvertRow can gather into its 32-bit pixel.
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) {
        error = "unsupported DDS bit count " + std::to_string(h.bitCount);
        return std::nullopt;
    }
    Layout layout;
    layout.sourceUnitBytes = h.bitCount / 8;
    layout.alphaMask = aMask;
    layout.hasAlpha = aMask != 0;
    layout.convert = true;
    // The order of these tests decides when several flags are set: RGB comes before luminance, and
    // luminance before alpha alone.
    if (h.pfFlags & DDPF_RGB) {
        layout.colourMasks[0] = h.rMask;
        layout.colourMasks[1] = h.gMask;
        layout.colourMasks[2] = h.bMask;
        // The choice for layouts that are not in the table: 24-bit RGB, for instance, is expanded
        // to X8R8G8B8.
        layout.format = aMask ? TQFMT_A8R8G8B8 : TQFMT_X8R8G8B8;
        for (const KnownLayout& known : kKeptLayouts) {
            if (known.bits == h.bitCount && known.r == h.rMask && known.g == h.gMask && known.b == h.bMask &&
                known.a == aMask) {
                layout.format = known.format;
                // X bytes are made 255 on the way, so X8R8G8B8 goes through the masks too.
                layout.convert = known.format == TQFMT_X8R8G8B8;
            }
        }
    } else if (h.pfFlags & DDPF_LUMINANCE) {
        layout.luminance = true;
        layout.colourMasks[0] = h.rMask;
        layout.format = aMask ? TQFMT_A8L8 : TQFMT_L8;
        // Copying is possible only when the file already holds L8, or A8L8 with alpha in the high
        // byte. Luminance of 16 bits, for example, is scaled down to L8.
        layout.convert = !((h.bitCount == 8 && h.rMask == 0xFF && !aMask) ||
                           (h.bitCount == 16 && h.rMask == 0xFF && aMask == 0xFF00));
    } else if ((h.pfFlags & DDPF_ALPHA) && aMask) {
        layout.alphaOnly = true;
        layout.format = TQFMT_A8;
        layout.convert = !(h.bitCount == 8 && aMask == 0xFF);
    } else {
        error = "unsupported DDS pixel format (flags " + Hex(h.pfFlags) + ")";
        return std::nullopt;
    }
    // Counts the masks that this kind of pixel uses. Each must be non-zero, because Channel shifts
    // by the mask's trailing zeros and divides by its maximum.
    const std::uint32_t used = layout.alphaOnly ? 0 : (layout.luminance ? 1 : 3);
    for (std::uint32_t i = 0; i < used; ++i) {
        if (layout.colourMasks[i] == 0 || !MaskFits(layout.colourMasks[i], h.bitCount)) {
            error = "invalid DDS pixel format: colour bit masks do not fit " + std::to_string(h.bitCount) +
                    "-bit pixels";
            return std::nullopt;
        }
    }
    // A zero mask, meaning no alpha, passes here; ConvertRow tests for it before calling Channel.
    if (!MaskFits(aMask, h.bitCount)) {
        error = "invalid DDS pixel format: the alpha bit mask does not fit " + std::to_string(h.bitCount) +
                "-bit pixels";
        return std::nullopt;
    }
    return layout;
}

std::optional<Layout> ChooseLayout(const DdsHeader& h, std::string& error)
{
    // A four-character code takes precedence, and the bit masks are then not looked at.
    if (h.pfFlags & DDPF_FOURCC) return CompressedLayout(h.fourCC, error);
    return MaskedLayout(h, error);
}

// One channel of a packed pixel scaled to 0..255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // The mask must not be 0. Mask 0x7E0 gives shift 5 and maximum 63, so a value of 32 becomes
    // (8160 + 31) / 63 = 130. Adding half the maximum rounds to nearest, and 64 bits keep the
    // product of a wide mask from overflowing.
    const int shift = std::countr_zero(mask);
    const std::uint64_t max = static_cast<std::uint64_t>(mask) >> shift;
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// Writes one byte for alpha only, one or two for luminance and four for RGB, which has to match
// the surface format. It does, because MaskedLayout converts RGB only to 32-bit formats. Missing
// alpha is written as 255, which also fills the X byte.
void ConvertRow(const Layout& layout, const std::uint8_t* in, std::uint8_t* out, std::uint32_t width)
{
    for (std::uint32_t x = 0; x < width; ++x, in += layout.sourceUnitBytes) {
        std::uint32_t pixel = 0;
        // The lowest byte comes first in the file, so the masks apply to the pixel on any host.
        for (std::uint32_t i = 0; i < layout.sourceUnitBytes; ++i)
            pixel |= static_cast<std::uint32_t>(in[i]) << (8 * i);
        const std::uint8_t alpha = layout.alphaMask ? Channel(pixel, layout.alphaMask) : 255;
        if (layout.alphaOnly) {
            *out++ = alpha;
        } else if (layout.luminance) {
            *out++ = Channel(pixel, layout.colourMasks[0]);
            if (layout.alphaMask) *out++ = alpha;
        } else {
            *out++ = Channel(pixel, layout.colourMasks[2]);
            *out++ = Channel(pixel, layout.colourMasks[1]);
            *out++ = Channel(pixel, layout.colourMasks[0]);
            *out++ = alpha;
        }
    }
}

std::uint32_t MaxLevels(std::uint32_t width, std::uint32_t height)
{
    // Counts halvings of the longer side down to 1: 256 has a bit width of 9, so the levels run
    // from 256 to 1.
    return static_cast<std::uint32_t>(std::bit_width(width > height ? width : height));
}

// Bytes one surface takes in the file.
std::uint64_t SourceSurfaceBytes(const Layout& layout, std::uint32_t width, std::uint32_t height)
{
    if (TQIsCompressed(layout.format))
        return TQRowBytes(layout.format, width) * TQRowCount(layout.format, height);
    // Rows are taken as packed without padding, whatever pitch the header states: five 24-bit
    // pixels take 15 bytes.
    return static_cast<std::uint64_t>(layout.sourceUnitBytes) * width * height;
}

// Returns an error text, or nothing when the shape is acceptable.
std::optional<std::string> CheckShape(const DdsHeader& h, std::uint32_t levels)
{
    // The depth field counts only when its flag is set, and a depth of 1 is treated as a flat
    // image.
    if ((h.caps2 & DDSCAPS2_VOLUME) || ((h.flags & DDSD_DEPTH) && h.depth > 1))
        return "DDS volume textures are not supported";
    if (h.width == 0 || h.height == 0) return "DDS image has no pixels (width or height 0)";
    if (h.width > kMaxEdge || h.height > kMaxEdge)
        return "DDS image too large: " + std::to_string(h.width) + " x " + std::to_string(h.height);
    if (h.caps2 & DDSCAPS2_CUBEMAP) {
        // The reader lays out six faces for any cube map, so a file with fewer would be read out
        // of step.
        if ((h.caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES)
            return "DDS cube map lacks faces; all six are required";
        if (h.width != h.height) return "DDS cube map faces are not square";
    }
    // This also bounds the loops over levels in TQReadDds, whose count comes straight from the
    // file.
    if (levels > MaxLevels(h.width, h.height))
        return "DDS file declares " + std::to_string(levels) + " mip levels; a " + std::to_string(h.width) +
               " x " + std::to_string(h.height) + " image has at most " +
               std::to_string(MaxLevels(h.width, h.height));
    return std::nullopt;
}

} // namespace

bool TQIsDds(const void* data, std::size_t size)
{
    return data && size >= kMagicBytes && std::memcmp(data, "DDS ", kMagicBytes) == 0;
}

TQImageResult TQReadDds(const void* data, std::size_t size)
{
    if (!TQIsDds(data, size)) return TQImageResult::Failure("not a DDS file");
    // Has to come before ParseHeader, which reads at fixed offsets, and it keeps the subtraction
    // for the available bytes from wrapping.
    if (size < kMagicBytes + kHeaderBytes)
        return TQImageResult::Failure("DDS file is truncated in its header");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const DdsHeader h = ParseHeader(bytes + kMagicBytes);
    if (h.size != kHeaderBytes) return TQImageResult::Failure("DDS header has a wrong size field");

    std::string error;
    const std::optional<Layout> layout = ChooseLayout(h, error);
    if (!layout) return TQImageResult::Failure(error);
    // A count without its flag, or a count of 0, means a single level.
    const std::uint32_t levels = (h.flags & DDSD_MIPMAPCOUNT) && h.mipCount > 0 ? h.mipCount : 1;
    if (const auto shapeError = CheckShape(h, levels)) return TQImageResult::Failure(*shapeError);
    const std::uint32_t faces = (h.caps2 & DDSCAPS2_CUBEMAP) ? 6 : 1;

    // Adds up the whole file before anything is allocated, so a short file with large dimensions
    // fails cheaply. A 4 x 4 image of 32-bit pixels with 3 levels needs 64 + 16 + 4 = 84 bytes per
    // face. Extra bytes at the end are ignored.
    std::uint64_t needed = 0;
    for (std::uint32_t level = 0; level < levels; ++level)
        needed += SourceSurfaceBytes(*layout, CTQImage::LevelSize(h.width, level),
                                     CTQImage::LevelSize(h.height, level));
    needed *= faces;
    const std::uint64_t available = size - kMagicBytes - kHeaderBytes;
    if (needed > available)
        return TQImageResult::Failure("DDS file is truncated: its pixel data needs " +
                                      std::to_string(needed) + " bytes, the file holds " +
                                      std::to_string(available));

    CTQImage image(layout->format, h.width, h.height, levels, faces);
    image.SetFileType(TQImageFileType::Dds);
    image.SetSourceHadAlpha(layout->hasAlpha);
    const std::uint8_t* in = bytes + kMagicBytes + kHeaderBytes;
    // The file stores each face with its complete mip chain before the next face, so the input
    // pointer simply moves on by one surface at a time.
    for (std::uint32_t face = 0; face < faces; ++face) {
        for (std::uint32_t level = 0; level < levels; ++level) {
            TQSurface& surface = image.Surface(face, level);
            const std::uint64_t sourceBytes = SourceSurfaceBytes(*layout, surface.width, surface.height);
            if (layout->convert) {
                const std::size_t sourcePitch =
                    static_cast<std::size_t>(layout->sourceUnitBytes) * surface.width;
                // Rows are converted one by one because the two pitches can differ: five 24-bit
                // pixels are read as 15 bytes and written as 20.
                for (std::uint32_t y = 0; y < surface.height; ++y)
                    ConvertRow(*layout, in + y * sourcePitch, surface.Row(y), surface.width);
            } else {
                // A whole-surface copy is possible because layouts that are not converted have the
                // same pixel or block size in the file and in memory.
                std::memcpy(surface.bytes.data(), in, static_cast<std::size_t>(sourceBytes));
            }
            in += sourceBytes;
        }
    }
    return TQImageResult::Success(std::move(image));
}

} // namespace Tolvark::Platform
