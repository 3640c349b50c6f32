/*
 * Takes the file headers from the scanner and decodes the chosen members, either into a vector or
 * into a caller's sink. Packed bytes go from m_input through one of two decoders into the window,
 * then through a checking sink to their target, so the verdict on size and CRC falls after the
 * target has had the bytes. Window and decoders are made on first use and kept, since solid
 * members build on what earlier ones left there. Members of a solid archive must therefore be
 * decoded in order, including those whose content nobody wants.
 */
#include "IO/rar/CTQRarExtractor.h"

#include "IO/rar/TQRarCrc32.h"

#include <algorithm>

namespace Tolvark::IO::Rar {

namespace {

// A method-2.0 step can turn one bit into about 260 bytes, so no honest stream yields more
// than this per packed byte; reserving beyond it would only serve a lying header.
constexpr std::uint64_t kMaxRatio = 2100;

// Collects a member in memory.
class CVectorSink : public ITQRarSink {
public:
    explicit CVectorSink(std::vector<char>& content) : m_content(content) {}
    void Write(const char* data, std::size_t size) override
    {
        m_content.insert(m_content.end(), data, data + size);
    }

private:
    std::vector<char>& m_content;
};

// Passes the bytes on and keeps their count and CRC for the check at the end.
class CCheckingSink : public ITQRarSink {
public:
    explicit CCheckingSink(ITQRarSink& target) : m_target(target) {}
    void Write(const char* data, std::size_t size) override
    {
        m_crc = TQRarCrc32(data, size, m_crc);
        m_size += size;
        m_target.Write(data, size);
    }
    // The size is compared as well as the CRC, so output that is too short or too long fails by
    // its count alone.
    bool Matches(const CTQRarEntry& entry) const
    {
        return m_size == entry.unpackedSize && m_crc == entry.crc;
    }

private:
    ITQRarSink& m_target;
    std::uint32_t m_crc = 0;
    std::uint64_t m_size = 0;
};

} // namespace

bool CTQRarExtractor::Open(const void* archive, std::uint32_t size)
{
    // With the count back at 0, the first 1.5 member of the new archive starts afresh although the
    // decoder objects are kept.
    m_decodedCount = 0;
    return m_scanner.Open(archive, size);
}

void CTQRarExtractor::Walk(const Chooser& choose, const Receiver& receive)
{
    CTQRarEntry entry;
    // One buffer serves all kept members. The receiver may change it or move it out, as it is
    // cleared before each decode.
    std::vector<char> content;
    while (m_scanner.Next(entry)) {
        const Want want = choose(entry);
        if (want == Want::Skip) continue;
        content.clear();
        const bool ok = Decode(entry, want == Want::Keep ? &content : nullptr);
        // A member that failed is still reported, with ok false and its content emptied.
        if (want == Want::Keep && !receive(entry, content, ok)) return;
    }
}

void CTQRarExtractor::Walk(const Chooser& choose, const SinkFor& sinkFor, const Finished& finished)
{
    CTQRarEntry entry;
    while (m_scanner.Next(entry)) {
        const Want want = choose(entry);
        if (want == Want::Skip) continue;
        if (want == Want::Decode) {
            // The result is dropped: the call is there to move the decoder on, and neither
            // callback hears of this member.
            Decode(entry, static_cast<ITQRarSink*>(nullptr));
            continue;
        }
        ITQRarSink* sink = sinkFor(entry);
        // A null sink means the member is not decoded at all and is reported as failed, so the
        // decoder state does not move on for it.
        const bool ok = sink && Decode(entry, sink);
        if (!finished(entry, ok)) return;
    }
}

bool CTQRarExtractor::Decode(const CTQRarEntry& entry, std::vector<char>* content)
{
    if (!content) return Decode(entry, static_cast<ITQRarSink*>(nullptr));
    content->clear();
    if (entry.method != kMethodStore && !entry.IsDirectory()) {
        // For 100 packed bytes at most (100 + 16) * 2100 = 243600 bytes are reserved, even if the
        // header claims a gigabyte. The vector can still grow beyond that.
        const std::uint64_t plausible = (std::uint64_t(entry.dataSize) + 16) * kMaxRatio;
        content->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.unpackedSize, plausible)));
    }
    CVectorSink sink(*content);
    const bool ok = Decode(entry, &sink);
    // Bytes written before the failure are dropped, so the caller never gets partial content.
    if (!ok) content->clear();
    return ok;
}

bool CTQRarExtractor::Decode(const CTQRarEntry& entry, ITQRarSink* sink)
{
    // Folders and empty files carry no data and leave a solid stream as it is.
    if (entry.IsDirectory()) return false;
    // An empty member has nothing to decode, so its stored CRC must be 0.
    if (entry.unpackedSize == 0) return entry.crc == 0;
    if (entry.IsEncrypted() || entry.unpackedSize > kMaxMemberSize) return false;
    if (entry.version < 13 || entry.version > 20) return false;
    if (entry.method < kMethodStore || entry.method > kMethodBest) return false;

    // A stored member bypasses the window and the decoders, so without a sink it is enough to see
    // that its data is complete.
    if (!sink)
        return entry.method == kMethodStore ? entry.dataSize >= entry.unpackedSize
                                            : DecodePacked(entry, nullptr);
    CCheckingSink checked(*sink);
    if (entry.method == kMethodStore) {
        if (entry.dataSize < entry.unpackedSize) return false;
        checked.Write(reinterpret_cast<const char*>(entry.data), entry.unpackedSize);
    } else if (!DecodePacked(entry, &checked)) {
        return false;
    }
    return checked.Matches(entry);
}

bool CTQRarExtractor::DecodePacked(const CTQRarEntry& entry, ITQRarSink* sink)
{
    if (!m_window) m_window = std::make_unique<CTQRarWindow>();
    m_window->BeginMember(sink, entry.unpackedSize);
    m_input.Reset(entry.data, entry.dataSize);
    bool ok;
    // Decode lets versions 13 to 20 through: 13 to 15 go to the older decoder, 16 to 20 to the
    // newer.
    if (entry.version <= 15) {
        // The 1.5 generation marks solid archives in the main header only.
        if (!m_unpack15) m_unpack15 = std::make_unique<CTQRarUnpack15>();
        // The first packed member has no predecessor to continue from, so it starts afresh even in
        // a solid archive.
        ok = m_unpack15->Unpack(m_input, *m_window, entry.unpackedSize, IsSolid() && m_decodedCount > 0);
    } else {
        if (!m_unpack20) m_unpack20 = std::make_unique<CTQRarUnpack20>();
        ok = m_unpack20->Unpack(m_input, *m_window, entry.unpackedSize, entry.ContinuesSolid());
    }
    // Counted even when decoding failed; stored members do not come here and leave the count
    // alone.
    ++m_decodedCount;
    return ok && m_window->Produced() == entry.unpackedSize;
}

} // namespace Tolvark::IO::Rar
