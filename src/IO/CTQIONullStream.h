/*
 * Lets code that needs a stream run without a real one, staying open because Close does nothing.
 */
#pragma once
// Reads nothing and swallows every write.
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"

namespace Tolvark::IO {

template <class C> class CTQIONullStream : public CTQIStream<C>, public CTQOStream<C> {
public:
    CTQIONullStream() { this->m_bOpen = true; }
    void Open(const Data::CTQString&) override {}
    std::int32_t Read(C*, std::int32_t) override { return 0; }
    // The full count tells the caller that nothing was left unwritten.
    std::int32_t Write(const C*, std::int32_t count) override { return count; }
    void Close() override {}
};

} // namespace Tolvark::IO
