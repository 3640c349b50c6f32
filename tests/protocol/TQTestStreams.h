#pragma once
// Streams and a message-box presenter for driving the listener from tests.
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"
#include "support/RecordingPresenter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pallomir::test {

// Input over a byte string that cannot seek, like the network: it ends when the bytes do.
class StringInput : public Tolvark::IO::CTQIStream<char> {
public:
    explicit StringInput(std::string bytes) : m_bytes(std::move(bytes)) { m_bOpen = true; }
    void Open(const Tolvark::Data::CTQString&) override {}
    std::int32_t Read(char* buffer, std::int32_t count) override
    {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(count, m_bytes.size() - m_pos));
        std::memcpy(buffer, m_bytes.data() + m_pos, static_cast<std::size_t>(n));
        m_pos += static_cast<std::size_t>(n);
        m_bEOF = m_pos >= m_bytes.size();
        m_iReadCount += n;
        return n;
    }
    void Close() override { m_bOpen = false; }

private:
    std::string m_bytes;
    std::size_t m_pos = 0;
};

// Collects every byte written.
class CaptureOutput : public Tolvark::IO::CTQOStream<char> {
public:
    CaptureOutput() { m_bOpen = true; }
    std::int32_t Write(const char* data, std::int32_t count) override
    {
        bytes.append(data, static_cast<std::size_t>(count));
        m_iWriteCount += count;
        return count;
    }
    void Close() override {}
    std::string bytes;
};

// A token as the editor sends it: "size;type;text;".
std::string Token(const std::string& text, int type);
// A token as the editor writes it into a script file: followed by a NUL.
std::string ScriptToken(const std::string& text, int type);

} // namespace pallomir::test
