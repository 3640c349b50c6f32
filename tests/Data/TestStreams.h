#pragma once
// An output stream that collects its bytes in a string, for inspecting what was written.
#include "IO/ITQOStream.h"

#include <string>

namespace pallomir::test {

class StringOStream : public Tolvark::IO::CTQOStream<char> {
public:
    StringOStream() { m_bOpen = true; }
    std::int32_t Write(const char* data, std::int32_t count) override
    {
        text.append(data, static_cast<std::size_t>(count));
        m_iWriteCount += count;
        return count;
    }
    void Close() override {}
    std::string text;
};

} // namespace pallomir::test
