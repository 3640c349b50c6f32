#pragma once
#include "CTQRar20Encoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tolvark::Tools {

// Builds an archive of the 2.x block format in memory: marker, main header, one file header
// per member (with header and data CRCs) and the end block.
class CTQRarWriter {
public:
    enum class Method { Store, Compress };

    explicit CTQRarWriter(bool solid = false);

    // name uses backslashes between folders, as the format stores them.
    void AddFile(const std::string& name, const std::vector<std::uint8_t>& data, Method method,
                 std::uint32_t dosTime = kDefaultTime);
    void AddDirectory(const std::string& name, std::uint32_t dosTime = kDefaultTime);
    std::vector<std::uint8_t> Finish();

    // 2000-01-01 00:00 in the DOS date and time layout.
    static constexpr std::uint32_t kDefaultTime = (20u << 25) | (1u << 21) | (1u << 16);

private:
    void AddHeader(const std::string& name, std::uint16_t flags, std::uint32_t packedSize,
                   std::uint32_t unpackedSize, std::uint32_t crc, std::uint32_t dosTime, std::uint8_t method,
                   std::uint32_t attributes);

    std::uint16_t SolidFlag() const;

    bool m_solid;
    bool m_solidStarted = false;
    CTQRar20Encoder m_encoder;
    std::vector<std::uint8_t> m_out;
    std::vector<std::uint8_t> m_front;
};

} // namespace Tolvark::Tools
