/*
 * Holds the header fields of a DDS file as plain members, with defaults for a 4 x 4 image, and
 * writes them out as little-endian words followed by the pixel data. The chained setters fill in
 * fields that belong together, and tests may overwrite any member before Build. Nothing is checked
 * for consistency, which is what lets a test describe a broken file.
 */
#pragma once
// Builds DDS files byte by byte for the reader tests, including damaged ones.
#include <cstdint>
#include <string>
#include <vector>

namespace pallomir::test {

struct DdsBuilder {
    std::uint32_t headerSize = 124;
    std::uint32_t flags = 0x1007; // caps, height, width, pixel format
    std::uint32_t width = 4;
    std::uint32_t height = 4;
    std::uint32_t depth = 0;
    std::uint32_t mipCount = 0;
    std::uint32_t pfFlags = 0;
    std::uint32_t fourCC = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t masks[4] = {}; // r, g, b, a
    std::uint32_t caps = 0x1000;
    std::uint32_t caps2 = 0;
    std::vector<std::uint8_t> data;

    DdsBuilder& FourCC(const char* code)
    {
        pfFlags = 0x4;
        // Reads four characters, so code must have at least that many; the first ends up in the
        // lowest byte.
        fourCC = static_cast<std::uint32_t>(code[0]) | code[1] << 8 | code[2] << 16 | code[3] << 24;
        return *this;
    }
    DdsBuilder& Masks(std::uint32_t flagsOfFormat, std::uint32_t bits, std::uint32_t r, std::uint32_t g,
                      std::uint32_t b, std::uint32_t a)
    {
        // Replaces the flags but leaves fourCC as it was, so after FourCC() the old code is still
        // written and only pfFlags tells a reader to ignore it.
        pfFlags = flagsOfFormat;
        bitCount = bits;
        masks[0] = r;
        masks[1] = g;
        masks[2] = b;
        masks[3] = a;
        return *this;
    }
    DdsBuilder& Mips(std::uint32_t count)
    {
        flags |= 0x20000;
        mipCount = count;
        return *this;
    }
    DdsBuilder& Cube()
    {
        // 0x200 marks a cube map, 0xFC00 sets the bits of all six faces.
        caps2 = 0x200 | 0xFC00;
        return *this;
    }

    std::string Build() const
    {
        std::string out = "DDS ";
        auto put = [&out](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        // Changes only the stored number: the header always takes 124 bytes after the magic,
        // whatever headerSize says.
        put(headerSize);
        put(flags);
        put(height);
        put(width);
        put(0); // pitch or linear size: readers must not trust it
        put(depth);
        put(mipCount);
        for (int i = 0; i < 11; ++i)
            put(0);
        put(32);
        put(pfFlags);
        put(fourCC);
        put(bitCount);
        for (std::uint32_t mask : masks)
            put(mask);
        put(caps);
        put(caps2);
        put(0);
        put(0);
        put(0);
        out.append(data.begin(), data.end());
        return out;
    }
};

// Flags of uncompressed pixel formats.
constexpr std::uint32_t kDdsRgb = 0x40;
constexpr std::uint32_t kDdsRgba = 0x41;
constexpr std::uint32_t kDdsLuminance = 0x20000;
constexpr std::uint32_t kDdsLuminanceAlpha = 0x20001;
constexpr std::uint32_t kDdsAlpha = 0x2;

} // namespace pallomir::test
