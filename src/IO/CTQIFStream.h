#pragma once
// Input file read through a read-only mapping of the whole file.
#include "IO/CTQFStream.h"
#include "IO/ITQIStream.h"

namespace Tolvark::IO {

template <class C> class CTQIFStream : public CTQFStream<C>, public CTQIStream<C> {
public:
    CTQIFStream() = default;
    // Opens at once; throws CTQFileNotFoundException when the file cannot be opened.
    CTQIFStream(const Data::CTQString& name, std::int32_t mode);
    ~CTQIFStream() override;
    CTQIFStream(const CTQIFStream&) = delete;
    CTQIFStream& operator=(const CTQIFStream&) = delete;

    void Open(const Data::CTQString& name) override;
    std::int32_t Read(C* buffer, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    void Close() override;

    // The mapped bytes of the whole file (null for an empty file).
    const C* GetData() const { return m_pView; }
    // The bytes at the current position.
    const C* GetCurrent() const
    {
        return m_pView ? m_pView + (this->m_iPosition < 0 ? 0 : this->m_iPosition) : nullptr;
    }

private:
    void Unmap();
    C* m_pView = nullptr;
    std::size_t m_mappedLength = 0;
};

} // namespace Tolvark::IO
