#pragma once
// Output file written with plain writes.
#include "IO/CTQFStream.h"
#include "IO/ITQOStream.h"

namespace Tolvark::IO {

template <class C> class CTQOFStream : public CTQFStream<C>, public CTQOStream<C> {
public:
    // Opens at once with the given mode flags; throws CTQFileNotFoundException on failure.
    CTQOFStream(const Data::CTQString& name, std::int32_t mode);
    std::int32_t Write(const C* data, std::int32_t count) override;
};

} // namespace Tolvark::IO
