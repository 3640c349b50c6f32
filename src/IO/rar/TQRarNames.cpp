/*
 * Turns the raw name field of a RAR header into names that can be compared with a request.
 * TQRarSplitName separates the OEM bytes from the packed Unicode form, which is unpacked to UTF-16
 * units and then encoded as UTF-8. TQRarNameMatches normalizes both stored names and compares them
 * with a request, which the caller must already have passed through TQRarNormalizeName. Nothing is
 * kept between calls.
 */
#include "IO/rar/TQRarNames.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tolvark::IO::Rar {

namespace {

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units)
{
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A surrogate without its partner stays as it is and is encoded as three
        // bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        AppendUtf8(out, c);
    }
    return out;
}

// The packed form: a high byte shared by many characters, then two-bit commands (read from
// a flag byte, high bits first) that give a character as one byte, one byte plus the high
// byte, two bytes, or a run copied from the OEM name with an optional byte correction.
std::vector<std::uint16_t> UnpackUnicode(const std::uint8_t* oem, std::size_t oemSize,
                                         const std::uint8_t* enc, std::size_t encSize)
{
    constexpr std::size_t kMaxChars = 1024;
    std::vector<std::uint16_t> out;
    std::size_t pos = 0;
    // An empty packed form leaves the high byte 0 and skips the loop, so the result is empty.
    const std::uint32_t high = pos < encSize ? enc[pos++] : 0;
    std::uint32_t flags = 0;
    unsigned flagBits = 0;
    while (pos < encSize && out.size() < kMaxChars) {
        if (flagBits == 0) {
            flags = enc[pos++];
            flagBits = 8;
        }
        // The top two bits are the next command. A flag byte of 0x1B (00 01 10 11) runs cases 0,
        // 1, 2 and 3 in that order. Input that ends inside a command returns the characters
        // unpacked so far.
        switch (flags >> 6) {
        case 0:
            if (pos >= encSize) return out;
            out.push_back(enc[pos++]);
            break;
        case 1:
            if (pos >= encSize) return out;
            out.push_back(static_cast<std::uint16_t>(enc[pos++] | (high << 8)));
            break;
        case 2:
            if (pos + 1 >= encSize) return out;
            out.push_back(static_cast<std::uint16_t>(enc[pos] | (enc[pos + 1] << 8)));
            pos += 2;
            break;
        default: {
            if (pos >= encSize) return out;
            std::uint32_t length = enc[pos++];
            std::uint32_t correction = 0;
            const bool corrected = (length & 0x80) != 0;
            if (corrected) {
                if (pos >= encSize) return out;
                correction = enc[pos++];
                length &= 0x7F;
            }
            // A run is 2 to 129 characters long, as a length byte of 3 means 5. The source index
            // is the output position, so the run copies the OEM bytes standing at the same place
            // and stops where the OEM name ends.
            for (length += 2; length > 0 && out.size() < kMaxChars && out.size() < oemSize; --length) {
                const std::uint32_t c = oem[out.size()];
                out.push_back(
                    static_cast<std::uint16_t>(corrected ? (((c + correction) & 0xFF) | (high << 8)) : c));
            }
            break;
        }
        }
        // The mask keeps the flags to one byte; without it, used bits would stay above bit 7 and
        // flags >> 6 would no longer be a command from 0 to 3.
        flags = (flags << 2) & 0xFF;
        flagBits -= 2;
    }
    return out;
}

} // namespace

void TQRarSplitName(const char* field, std::size_t size, bool unicode, std::string& name,
                    std::string& unicodeName)
{
    unicodeName.clear();
    const void* zero = std::memchr(field, 0, size);
    const std::size_t oemSize =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
    name.assign(field, oemSize);
    if (!unicode) return;
    if (!zero) {
        unicodeName = name;
        return;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(field);
    // The zero byte lies inside the field, so oemSize is less than size and the subtraction cannot
    // wrap. A zero in the last place leaves a packed size of 0.
    unicodeName = Utf16ToUtf8(UnpackUnicode(bytes, oemSize, bytes + oemSize + 1, size - oemSize - 1));
}

std::string TQRarNormalizeName(const std::string& name)
{
    std::string out(name);
    for (char& c : out) {
        if (c == '\\' || c == '/')
            c = '_';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool TQRarNameMatches(const std::string& normalizedRequest, const CTQRarEntry& entry)
{
    for (const std::string* stored : {&entry.name, &entry.unicodeName}) {
        if (stored->empty()) continue;
        const std::string n = TQRarNormalizeName(*stored);
        if (n == normalizedRequest) return true;
        // The cut counts bytes after normalizing, which keeps the length. A stored name of 300
        // bytes is found by a request for its first 259, but not by one of 258 or 260.
        if (n.size() > kNameCut && normalizedRequest.size() == kNameCut &&
            n.compare(0, kNameCut, normalizedRequest) == 0)
            return true;
    }
    return false;
}

} // namespace Tolvark::IO::Rar
