#include "CTQRarWriter.h"

#include "IO/rar/TQRarCrc32.h"
#include "IO/rar/TQRarFormat.h"

#include <iterator>
#include <stdexcept>

namespace Tolvark::Tools {

namespace {

using namespace Tolvark::IO::Rar;

constexpr std::uint8_t kHostWin32 = 2;
constexpr std::uint8_t kVersion20 = 20;
constexpr std::uint16_t kDictionary256K = 0x0040;
constexpr std::uint32_t kAttrFile = 0x20;
constexpr std::uint32_t kAttrDirectory = 0x10;

void Put16(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// Every header starts with the low half of the CRC-32 of the rest of the header.
void AppendBlock(std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& body)
{
    const std::uint32_t crc = TQRarCrc32(body.data(), body.size()) & 0xFFFF;
    Put16(out, crc);
    out.insert(out.end(), body.begin(), body.end());
}

bool IsAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

CTQRarWriter::CTQRarWriter(bool solid) : m_solid(solid)
{
    m_out.assign(std::begin(kMarker), std::end(kMarker));
    std::vector<std::uint8_t> main;
    main.push_back(kBlockMain);
    Put16(main, solid ? kMainSolid : 0);
    Put16(main, kMainHeaderSize);
    Put16(main, 0);
    Put32(main, 0);
    AppendBlock(m_out, main);
}

void CTQRarWriter::AddHeader(const std::string& name, std::uint16_t flags, std::uint32_t packedSize,
                             std::uint32_t unpackedSize, std::uint32_t crc, std::uint32_t dosTime,
                             std::uint8_t method, std::uint32_t attributes)
{
    if (name.empty() || name.size() > 0xFFFF - kFileHeaderSize)
        throw std::invalid_argument("bad member name: " + name);
    // Names beyond ASCII are kept as UTF-8 under the Unicode flag, with no OEM form before them.
    if (!IsAscii(name)) flags |= kFileUnicodeName;
    std::vector<std::uint8_t> h;
    h.push_back(kBlockFile);
    Put16(h, flags | kBlockHasData);
    Put16(h, static_cast<std::uint32_t>(kFileHeaderSize + name.size()));
    Put32(h, packedSize);
    Put32(h, unpackedSize);
    h.push_back(kHostWin32);
    Put32(h, crc);
    Put32(h, dosTime);
    h.push_back(kVersion20);
    h.push_back(method);
    Put16(h, static_cast<std::uint32_t>(name.size()));
    Put32(h, attributes);
    h.insert(h.end(), name.begin(), name.end());
    // Readers that carry a solid stream across members may lose it at a member without data
    // between two that have some, so in a solid archive those go first.
    AppendBlock(m_solid && packedSize == 0 ? m_front : m_out, h);
}

// Once a solid stream has begun, every later header says it continues it, even those without
// coded data: some readers otherwise start the stream afresh at the next member.
std::uint16_t CTQRarWriter::SolidFlag() const
{
    return m_solid && m_solidStarted ? kFileSolid : 0;
}

void CTQRarWriter::AddFile(const std::string& name, const std::vector<std::uint8_t>& data, Method method,
                           std::uint32_t dosTime)
{
    if (data.size() > 0x7FFFFFFF || m_out.size() + data.size() > 0xFFFFFFFF)
        throw std::length_error("member too large: " + name);
    const std::uint32_t crc = TQRarCrc32(data.data(), data.size());
    const auto size = static_cast<std::uint32_t>(data.size());
    // Empty files are always stored: they have nothing to code and leave a solid stream alone.
    if (method == Method::Compress && !data.empty()) {
        const bool continues = m_solid && m_solidStarted;
        std::vector<std::uint8_t> packed = m_encoder.Encode(data.data(), data.size(), continues);
        // Outside a solid stream nothing depends on this member, so data that does not shrink
        // is better stored.
        if (!m_solid && packed.size() >= data.size()) return AddFile(name, data, Method::Store, dosTime);
        m_solidStarted = true;
        const std::uint16_t flags = kDictionary256K | (continues ? kFileSolid : 0);
        AddHeader(name, flags, static_cast<std::uint32_t>(packed.size()), size, crc, dosTime, kMethodBest,
                  kAttrFile);
        m_out.insert(m_out.end(), packed.begin(), packed.end());
        return;
    }
    AddHeader(name, kDictionary256K | SolidFlag(), size, size, crc, dosTime, kMethodStore, kAttrFile);
    m_out.insert(m_out.end(), data.begin(), data.end());
}

void CTQRarWriter::AddDirectory(const std::string& name, std::uint32_t dosTime)
{
    AddHeader(name, kFileDirectory | SolidFlag(), 0, 0, 0, dosTime, kMethodStore, kAttrDirectory);
}

std::vector<std::uint8_t> CTQRarWriter::Finish()
{
    m_out.insert(m_out.begin() + sizeof(kMarker) + kMainHeaderSize, m_front.begin(), m_front.end());
    m_front.clear();
    std::vector<std::uint8_t> end;
    end.push_back(kBlockEnd);
    Put16(end, kBlockSkipIfUnknown);
    Put16(end, 7);
    AppendBlock(m_out, end);
    return std::move(m_out);
}

} // namespace Tolvark::Tools
