#pragma once
// Ribbon files (".rbp"), all numbers little-endian: the magic 0xF0118450 (32 bits), the
// version 256 (16 bits), the material count (int32) and material records as in scene files
// of version 35, the ribbon count (32 bits, at most 0x10000000) and that many animated-ribbon
// records. Reading refuses a damaged file with a text that says what is wrong; counts are
// checked against the bytes left before anything is allocated for them.
#include "engine/material/Material.h"
#include "engine/scene/AnimatedRibbon.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quarn {

struct RibbonFile {
    static constexpr std::uint32_t kMagic = 0xF0118450u;
    static constexpr std::uint16_t kVersion = 256;
    static constexpr std::uint32_t kMaxRibbons = 0x10000000u;

    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<AnimatedRibbon>> ribbons;

    // Throws CTQException "[quarn][ribbon]: <name>: <what is wrong>" for a damaged file.
    static RibbonFile Read(const std::uint8_t* data, std::size_t size, const std::string& name);
    std::vector<std::uint8_t> Write() const;
};

} // namespace quarn
