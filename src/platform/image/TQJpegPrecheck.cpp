#include "platform/image/TQJpegPrecheck.h"

#include <cstdint>

namespace Tolvark::Platform {
namespace {

constexpr std::uint8_t kDht = 0xC4;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kEoi = 0xD9;

bool IsRestart(std::uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Reads bytes as the decoder does: past the end they read as 0.
struct Reader {
    const std::uint8_t* bytes;
    std::size_t size;
    std::uint8_t At(std::size_t i) const { return i < size ? bytes[i] : 0; }
};

// A DHT segment holds tables one after another while its length lasts; each may hold at most
// 256 codes.
bool DhtTablesFit(const Reader& r, std::size_t start, long length)
{
    std::size_t pos = start;
    while (length > 0) {
        ++pos; // table class and number
        long codes = 0;
        for (int i = 0; i < 16; ++i)
            codes += r.At(pos++);
        if (codes > 256) return false;
        pos += static_cast<std::size_t>(codes);
        length -= 17 + codes;
        if (pos > r.size) break;
    }
    return true;
}

// Position after the entropy-coded data that starts at `pos`: the next 0xFF followed by a
// byte that is neither a stuffed 0, a fill 0xFF nor a restart marker.
std::size_t SkipEntropyData(const Reader& r, std::size_t pos)
{
    while (pos + 1 < r.size) {
        if (r.bytes[pos] != 0xFF) {
            ++pos;
            continue;
        }
        std::size_t next = pos + 1;
        while (next < r.size && r.bytes[next] == 0xFF)
            ++next;
        if (next >= r.size) return r.size;
        if (r.bytes[next] != 0 && !IsRestart(r.bytes[next])) return next - 1;
        pos = next + 1;
    }
    return r.size;
}

} // namespace

std::string TQCheckJpegTables(const void* data, std::size_t size)
{
    const Reader r{static_cast<const std::uint8_t*>(data), size};
    std::size_t pos = 2; // after the start-of-image marker
    while (pos + 1 < size) {
        if (r.bytes[pos] != 0xFF) {
            pos = SkipEntropyData(r, pos);
            continue;
        }
        const std::uint8_t marker = r.bytes[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == kEoi) break;
        if (marker == 0 || IsRestart(marker)) {
            pos += 2;
            continue;
        }
        const long length = static_cast<long>(r.At(pos + 2)) << 8 | r.At(pos + 3);
        if (marker == kDht && !DhtTablesFit(r, pos + 4, length - 2))
            return "JPEG image could not be decoded: corrupt Huffman table";
        if (length < 2) break; // the decoder refuses the file itself
        pos += 2 + static_cast<std::size_t>(length);
        if (marker == kSos) pos = SkipEntropyData(r, pos);
    }
    return {};
}

} // namespace Tolvark::Platform
