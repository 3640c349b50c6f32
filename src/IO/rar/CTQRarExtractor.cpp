#include "IO/rar/CTQRarExtractor.h"

#include "IO/rar/TQRarCrc32.h"

#include <algorithm>

namespace Tolvark::IO::Rar {

namespace {

// A method-2.0 step can turn one bit into about 260 bytes, so no honest stream yields more
// than this per packed byte; reserving beyond it would only serve a lying header.
constexpr std::uint64_t kMaxRatio = 2100;

} // namespace

bool CTQRarExtractor::Open(const void* archive, std::uint32_t size)
{
    m_decodedCount = 0;
    return m_scanner.Open(archive, size);
}

void CTQRarExtractor::Walk(const Chooser& choose, const Receiver& receive)
{
    CTQRarEntry entry;
    std::vector<char> content;
    while (m_scanner.Next(entry)) {
        const Want want = choose(entry);
        if (want == Want::Skip) continue;
        content.clear();
        const bool ok = Decode(entry, want == Want::Keep ? &content : nullptr);
        if (want == Want::Keep && !receive(entry, content, ok)) return;
    }
}

bool CTQRarExtractor::Decode(const CTQRarEntry& entry, std::vector<char>* content)
{
    if (content) content->clear();
    // Folders and empty files carry no data and leave a solid stream as it is.
    if (entry.IsDirectory()) return false;
    if (entry.unpackedSize == 0) return entry.crc == 0;
    if (entry.IsEncrypted() || entry.unpackedSize > kMaxMemberSize) return false;
    if (entry.version < 13 || entry.version > 20) return false;
    if (entry.method < kMethodStore || entry.method > kMethodBest) return false;

    bool ok;
    if (entry.method == kMethodStore) {
        ok = entry.dataSize >= entry.unpackedSize;
        if (ok && content) content->assign(entry.data, entry.data + entry.unpackedSize);
    } else {
        ok = DecodePacked(entry, content);
    }
    if (!ok || !content) return ok;
    if (content->size() != entry.unpackedSize || TQRarCrc32(content->data(), content->size()) != entry.crc) {
        content->clear();
        return false;
    }
    return true;
}

bool CTQRarExtractor::DecodePacked(const CTQRarEntry& entry, std::vector<char>* content)
{
    if (!m_window) m_window = std::make_unique<CTQRarWindow>();
    if (content) {
        const std::uint64_t plausible = (std::uint64_t(entry.dataSize) + 16) * kMaxRatio;
        content->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.unpackedSize, plausible)));
    }
    m_window->BeginMember(content, entry.unpackedSize);
    m_input.Reset(entry.data, entry.dataSize);
    bool ok;
    if (entry.version <= 15) {
        // The 1.5 generation marks solid archives in the main header only.
        if (!m_unpack15) m_unpack15 = std::make_unique<CTQRarUnpack15>();
        ok = m_unpack15->Unpack(m_input, *m_window, entry.unpackedSize, IsSolid() && m_decodedCount > 0);
    } else {
        if (!m_unpack20) m_unpack20 = std::make_unique<CTQRarUnpack20>();
        ok = m_unpack20->Unpack(m_input, *m_window, entry.unpackedSize, entry.ContinuesSolid());
    }
    ++m_decodedCount;
    return ok && m_window->Produced() == entry.unpackedSize;
}

} // namespace Tolvark::IO::Rar
