#pragma once
// Numbers of the 2.x archive block format and of the 2.0 compression method, shared by the
// reader and the archive writer.
#include <array>
#include <cstdint>

namespace Tolvark::IO::Rar {

inline constexpr std::uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

enum : std::uint8_t {
    kBlockMain = 0x73,
    kBlockFile = 0x74,
    kBlockEnd = 0x7B,
};

enum : std::uint16_t {
    kMainSolid = 0x0008,
    kFileEncrypted = 0x0004,
    kFileSolid = 0x0010,
    kFileDictionaryMask = 0x00E0,
    kFileDirectory = 0x00E0,
    kFileUnicodeName = 0x0200,
    kBlockHasData = 0x8000,
    kBlockSkipIfUnknown = 0x4000,
};

inline constexpr std::uint32_t kMainHeaderSize = 13;
inline constexpr std::uint32_t kFileHeaderSize = 32;
inline constexpr std::uint8_t kMethodStore = 0x30;
inline constexpr std::uint8_t kMethodBest = 0x35;

// The 2.0 method: main table (literals, repeat codes, short distances, table switch,
// length slots), distance, repeat-length, pre-table and audio table sizes.
inline constexpr unsigned kNC20 = 298;
inline constexpr unsigned kDC20 = 48;
inline constexpr unsigned kRC20 = 28;
inline constexpr unsigned kBC20 = 19;
inline constexpr unsigned kMC20 = 257;
inline constexpr unsigned kTableSwitch20 = 269;
inline constexpr unsigned kFirstLengthSlot20 = 270;

struct TQRarSlots {
    std::array<std::uint32_t, 48> distBase{};
    std::array<std::uint8_t, 48> distBits{};
    std::array<std::uint32_t, 28> lenBase{};
    std::array<std::uint8_t, 28> lenBits{};
    std::array<std::uint32_t, 8> shortBase{};
    std::array<std::uint8_t, 8> shortBits{};
};

// Slot bases follow from the extra-bit counts: each slot starts where the previous ends.
constexpr TQRarSlots MakeSlots()
{
    TQRarSlots s;
    for (unsigned i = 0; i < 48; ++i) {
        std::uint8_t bits = i < 4 ? 0 : static_cast<std::uint8_t>(i < 36 ? (i - 2) / 2 : 16);
        s.distBits[i] = bits;
        s.distBase[i] = i == 0 ? 0 : s.distBase[i - 1] + (1u << s.distBits[i - 1]);
    }
    for (unsigned i = 0; i < 28; ++i) {
        s.lenBits[i] = static_cast<std::uint8_t>(i < 8 ? 0 : i / 4 - 1);
        s.lenBase[i] = i == 0 ? 0 : s.lenBase[i - 1] + (1u << s.lenBits[i - 1]);
    }
    constexpr std::uint8_t shortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
    for (unsigned i = 0; i < 8; ++i) {
        s.shortBits[i] = shortBits[i];
        s.shortBase[i] = i == 0 ? 0 : s.shortBase[i - 1] + (1u << shortBits[i - 1]);
    }
    return s;
}

inline constexpr TQRarSlots kSlots20 = MakeSlots();

static_assert(kSlots20.distBase[47] == 983040 && kSlots20.lenBase[27] == 224 && kSlots20.shortBase[7] == 192);

} // namespace Tolvark::IO::Rar
