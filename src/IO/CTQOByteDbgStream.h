#pragma once
// The debugger output of the original platform: on Linux the bytes go to standard error.
#include "IO/ITQOStream.h"

#include <unistd.h>

namespace Tolvark::IO {

class CTQOByteDbgStream : public CTQOStream<char> {
public:
    CTQOByteDbgStream() { m_bOpen = true; }
    std::int32_t Write(const char* data, std::int32_t count) override
    {
        if (count > 0 && ::write(2, data, static_cast<std::size_t>(count)) < 0) return 0;
        m_iWriteCount += count;
        return count;
    }
    void Close() override {}
};

} // namespace Tolvark::IO
