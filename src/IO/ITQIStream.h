#pragma once
#include "Data/CTQString.h"
#include "IO/ITQStream.h"

namespace Tolvark::IO {

template <class C> class ITQIStream : public virtual CTQStream {
public:
    virtual void Open(const Data::CTQString& name) = 0;
    // The number of elements delivered; 0 at the end of the stream.
    virtual std::int32_t Read(C* buffer, std::int32_t count) = 0;
    virtual std::int32_t GetReadCount() const = 0;
};

template <class C> class CTQIStream : public ITQIStream<C> {
public:
    std::int32_t GetReadCount() const override { return m_iReadCount; }

protected:
    std::int32_t m_iReadCount = 0;
};

} // namespace Tolvark::IO
