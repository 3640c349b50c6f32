/*
 * Decodes point sets from a byte buffer, building them in a local list that reaches the caller
 * only once the last byte has been accounted for.
 */
#include "engine/particles/VPosFile.h"

#include <cstring>

namespace quarn {

namespace {

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

float F32(const std::uint8_t* p)
{
    const std::uint32_t bits = U32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

bool TQReadVPosTargets(const std::uint8_t* data, std::size_t length, std::vector<VPosTarget>& out)
{
    constexpr std::size_t kPointBytes = 12;
    if (!data && length > 0) return false;
    std::vector<VPosTarget> targets;
    std::size_t at = 0;
    while (at < length) {
        if (length - at < 4) return false;
        const std::uint32_t count = U32(data + at);
        // The count is next compared by division, so count * 12 cannot overflow: with 36 bytes
        // left, 3 points pass and 4 are refused.
        at += 4;
        // Checked against what is left before a single point is allocated.
        if (count > (length - at) / kPointBytes) return false;
        // A count of 0 is valid and adds an empty target.
        VPosTarget points(count);
        for (auto& p : points) {
            p = {F32(data + at), F32(data + at + 4), F32(data + at + 8)};
            at += kPointBytes;
        }
        targets.push_back(std::move(points));
    }
    out = std::move(targets);
    return true;
}

} // namespace quarn
