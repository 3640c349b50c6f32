#include "platform/image/TQStbInputGuards.h"

#include <cstdint>
#include <cstring>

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

std::uint32_t ReadBe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Calls `chunk(offset, total bytes, empty IDAT?)` for each whole chunk after the signature;
// returns where the whole chunks end.
template <typename F> std::size_t ForEachPngChunk(const std::uint8_t* bytes, std::size_t size, F chunk)
{
    std::size_t pos = 8;
    while (pos + 12 <= size) {
        const std::uint64_t length = ReadBe32(bytes + pos);
        if (length > size - pos - 12) break;
        const bool emptyData = length == 0 && std::memcmp(bytes + pos + 4, "IDAT", 4) == 0;
        chunk(pos, static_cast<std::size_t>(length) + 12, emptyData);
        pos += static_cast<std::size_t>(length) + 12;
    }
    return pos;
}

} // namespace

bool TQDropEmptyPngData(const void* data, std::size_t size, std::string& cleaned)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size < 8) return false;
    bool found = false;
    ForEachPngChunk(bytes, size, [&found](std::size_t, std::size_t, bool emptyData) { found |= emptyData; });
    if (!found) return false;
    cleaned.assign(reinterpret_cast<const char*>(bytes), 8);
    const std::size_t end =
        ForEachPngChunk(bytes, size, [&](std::size_t pos, std::size_t length, bool emptyData) {
            if (!emptyData) cleaned.append(reinterpret_cast<const char*>(bytes) + pos, length);
        });
    cleaned.append(reinterpret_cast<const char*>(bytes) + end, size - end);
    return true;
}

std::string TQCheckPngChunkLengths(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t pos = 8;
    while (pos + 8 <= size) {
        if (std::memcmp(bytes + pos + 4, "IEND", 4) == 0) break;
        const std::uint64_t length = ReadBe32(bytes + pos);
        if (length > size - pos - 8)
            return "PNG image could not be decoded: a chunk runs past the end of the file";
        pos += static_cast<std::size_t>(length) + 12;
    }
    return {};
}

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
