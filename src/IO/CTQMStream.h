#pragma once
// Streams over a block of memory.
#include "IO/ITQIStream.h"
#include "IO/ITQSeekableStream.h"

#include <cstddef>
#include <vector>

namespace Tolvark::IO {

// How a memory stream gives its block back on Close.
enum TQRelease : int {
    TQ_RELEASE_FREE = 0,
    TQ_RELEASE_DELETE = 1,
    TQ_RELEASE_DELETE_ARRAY = 2,
    TQ_RELEASE_NONE = 3
};

template <class C> class CTQMStream : public CTQSeekableStream {
public:
    ~CTQMStream() override;
    // Unlike files, the position may not equal the length, and origin 2 counts from the
    // last element.
    std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
    void Close() override;

    const C* GetData() const { return m_pBase; }

protected:
    CTQMStream() = default;
    void Attach(C* block, std::int32_t length, TQRelease release);
    void Release();

    C* m_pBase = nullptr;
    C* m_pCurrent = nullptr;
    TQRelease m_release = TQ_RELEASE_FREE;
    std::vector<C> m_storage;
};

template <class C> class CTQIMStream : public CTQMStream<C>, public CTQIStream<C> {
public:
    // Takes ownership of a block from malloc, released with free.
    CTQIMStream(C* block, std::int32_t length) { this->Attach(block, length, TQ_RELEASE_FREE); }
    CTQIMStream(C* block, std::int32_t length, TQRelease release) { this->Attach(block, length, release); }
    // Owns the bytes of a vector.
    explicit CTQIMStream(std::vector<C> bytes);
    CTQIMStream(const CTQIMStream&) = delete;
    CTQIMStream& operator=(const CTQIMStream&) = delete;

    void Open(const Data::CTQString& name) override;
    std::int32_t Read(C* buffer, std::int32_t count) override;

    // Hands the owned bytes to the caller and leaves the stream closed and empty.
    std::vector<C> TakeBytes();
};

} // namespace Tolvark::IO
