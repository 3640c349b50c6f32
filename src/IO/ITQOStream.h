#pragma once
#include "IO/ITQStream.h"

#include <cstring>
#include <string_view>

namespace Tolvark::IO {

template <class C> class ITQOStream : public virtual CTQStream {
public:
    virtual std::int32_t Write(const C* data, std::int32_t count) = 0;
    virtual std::int32_t GetWriteCount() const = 0;
};

template <class C> class CTQOStream : public ITQOStream<C> {
public:
    std::int32_t GetWriteCount() const override { return m_iWriteCount; }

protected:
    std::int32_t m_iWriteCount = 0;
};

// Writes a whole text; a null stream is allowed and writes nothing.
inline void TQWrite(ITQOStream<char>* stream, std::string_view text)
{
    if (stream && !text.empty()) stream->Write(text.data(), static_cast<std::int32_t>(text.size()));
}

} // namespace Tolvark::IO
