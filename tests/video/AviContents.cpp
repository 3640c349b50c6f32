/*
 * Parses an AVI file into stream headers and chunk payloads. ReadAviContents loads the file and
 * runs a Parser, whose Chunks and List call each other to descend the nested lists while Chunk
 * stores what it finds. Order in the file matters: a 'strl' list opens a stream, the header
 * records after it fill the last opened one, and 'movi' chunks are then assigned to streams by
 * number.
 */
#include "AviContents.h"

#include "support/TempDir.h"

#include <cstring>

namespace pallomir::test {

using namespace Tolvark::Platform;

namespace {

// Copies the bytes as they stand, so the file's little-endian fields need a little-endian host. A
// read past the end gives 0, which spares the callers a length check.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

class Parser {
public:
    Parser(const std::string& bytes, AviContents* out) : m_b(bytes), m_out(out) {}

    void Run()
    {
        if (m_b.size() < 12 || U32(m_b, 0) != FourCC("RIFF") || U32(m_b, 8) != FourCC("AVI ")) return;
        // The RIFF size counts from byte 8. The cap keeps a size larger than the file from leading
        // past its end.
        Chunks(12, std::min<std::size_t>(m_b.size(), 8 + std::size_t{U32(m_b, 4)}));
        m_out->valid = m_headers && m_movi && m_index;
    }

private:
    void Chunks(std::size_t at, std::size_t end)
    {
        while (at + 8 <= end) {
            const std::uint32_t id = U32(m_b, at);
            const std::uint32_t size = U32(m_b, at + 4);
            const std::size_t data = at + 8;
            // A chunk that claims more than its list holds ends the walk at this level.
            if (data + size > end) return;
            if (id == FourCC("LIST"))
                List(U32(m_b, data), data + 4, data + size);
            else
                Chunk(id, data, size);
            // Chunks start at even offsets: 5 bytes of payload at 108 put the next header at 114,
            // though the size field still says 5.
            at = data + size + (size & 1);
        }
    }

    void List(std::uint32_t type, std::size_t at, std::size_t end)
    {
        if (type == FourCC("hdrl")) m_headers = true;
        if (type == FourCC("strl")) m_out->streams.emplace_back();
        m_inMovi = type == FourCC("movi");
        if (m_inMovi) m_movi = true;
        Chunks(at, end);
        m_inMovi = false;
    }

    void Chunk(std::uint32_t id, std::size_t at, std::uint32_t size)
    {
        const std::string payload = m_b.substr(at, size);
        auto& streams = m_out->streams;
        // The main header precedes the first 'strl', so it has to be handled before the return on
        // an empty stream list.
        if (id == FourCC("avih")) m_out->totalFrames = U32(m_b, at + 16);
        if (id == FourCC("idx1")) m_index = true;
        if (streams.empty()) return;
        AviStreamContents& last = streams.back();
        if (id == FourCC("strh")) {
            last.type = U32(m_b, at);
            last.handler = U32(m_b, at + 4);
            last.scale = U32(m_b, at + 20);
            last.rate = U32(m_b, at + 24);
            last.length = U32(m_b, at + 32);
            last.sampleSize = U32(m_b, at + 44);
        } else if (id == FourCC("strf")) {
            last.format = payload;
        } else if (id == FourCC("strn")) {
            last.name = payload.substr(0, payload.find('\0'));
        } else if (m_inMovi) {
            const char* c = m_b.data() + at - 8;
            // The id starts with the stream number in decimal: "01wb" belongs to stream 1. Letters
            // there, as in "JUNK", give an index far beyond the streams, and the chunk is dropped.
            const std::size_t index = std::size_t(c[0] - '0') * 10 + std::size_t(c[1] - '0');
            if (index < streams.size()) streams[index].chunks.push_back(payload);
        }
    }

    // Held by reference, so the byte string must outlive the parser.
    const std::string& m_b;
    AviContents* m_out;
    bool m_headers = false, m_movi = false, m_index = false, m_inMovi = false;
};

} // namespace

std::uint32_t FourCC(const char* text)
{
    return TQMakeFourCC(text[0], text[1], text[2], text[3]);
}

TQBitmapInfoHeader AviStreamContents::Bitmap() const
{
    TQBitmapInfoHeader header;
    // A record shorter than the header leaves the default values; bytes beyond it are ignored.
    if (format.size() >= sizeof header) std::memcpy(&header, format.data(), sizeof header);
    return header;
}

TQWaveFormat AviStreamContents::Wave() const
{
    TQWaveFormat wave;
    if (format.size() >= sizeof wave) std::memcpy(static_cast<void*>(&wave), format.data(), sizeof wave);
    return wave;
}

std::string AviStreamContents::Joined() const
{
    std::string all;
    for (const std::string& c : chunks)
        all += c;
    return all;
}

// Returns the first match or null. The pointer refers into streams, so it must not outlive this
// object.
const AviStreamContents* AviContents::Find(std::uint32_t type) const
{
    for (const AviStreamContents& s : streams)
        if (s.type == type) return &s;
    return nullptr;
}

AviContents ReadAviContents(const std::string& path)
{
    AviContents contents;
    const std::string bytes = ReadFile(path);
    Parser(bytes, &contents).Run();
    return contents;
}

} // namespace pallomir::test
