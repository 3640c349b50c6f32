/*
 * Reads from a block of memory that is either attached with a release rule or owned through a
 * vector. Attach and the vector constructor set up base, length and position; Read and Seek move
 * m_iPosition and keep m_pCurrent in step. Close, the destructor and a new Attach all give the
 * block back through Release.
 */
#include "IO/CTQMStream.h"

#include "Data/Exceptions/CTQException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tolvark::IO {

template <class C> CTQMStream<C>::~CTQMStream()
{
    Release();
}

template <class C> void CTQMStream<C>::Attach(C* block, std::int32_t length, TQRelease release)
{
    Release();
    m_pBase = block;
    m_pCurrent = block;
    m_release = release;
    // A null block or a negative length gives an open, empty stream that is already at its end.
    this->m_iLength = block ? std::max(length, 0) : 0;
    this->m_iPosition = 0;
    this->m_bEOF = this->m_iLength == 0;
    this->m_bOpen = true;
}

template <class C> void CTQMStream<C>::Release()
{
    // A filled m_storage means the vector owns the bytes and frees them itself below. Otherwise
    // m_release must match how the block was allocated.
    if (m_pBase && m_storage.empty()) {
        switch (m_release) {
        case TQ_RELEASE_FREE:
            std::free(m_pBase);
            break;
        case TQ_RELEASE_DELETE:
            delete m_pBase;
            break;
        case TQ_RELEASE_DELETE_ARRAY:
            delete[] m_pBase;
            break;
        case TQ_RELEASE_NONE:
            break;
        }
    }
    m_storage.clear();
    m_storage.shrink_to_fit();
    // With the pointer null, a second Release, such as the destructor's after Close, frees
    // nothing.
    m_pBase = nullptr;
    m_pCurrent = nullptr;
}

// With length 10, origin TQ_SEEK_END and offset 0 land on element 9; offset 1 would be 10, which
// fails with -1 and leaves m_pCurrent alone.
template <class C> std::int32_t CTQMStream<C>::Seek(std::int32_t offset, std::int32_t origin)
{
    if (this->SeekWithin(offset, origin) < 0) return -1;
    m_pCurrent = m_pBase + this->m_iPosition;
    return this->m_iPosition;
}

template <class C> void CTQMStream<C>::Close()
{
    if (!this->m_bOpen) return;
    Release();
    this->m_iLength = 0;
    this->m_bOpen = false;
}

template <class C> CTQIMStream<C>::CTQIMStream(std::vector<C> bytes)
{
    this->m_storage = std::move(bytes);
    C* base = this->m_storage.data();
    const auto length = static_cast<std::int32_t>(this->m_storage.size());
    this->m_pBase = base;
    this->m_pCurrent = base;
    // An empty vector may still return a non-null data(), and Release would then reach its switch;
    // this value keeps it from freeing that pointer.
    this->m_release = TQ_RELEASE_NONE;
    this->m_iLength = length;
    this->m_iPosition = 0;
    this->m_bEOF = length == 0;
    this->m_bOpen = true;
}

template <class C> void CTQIMStream<C>::Open(const Data::CTQString&)
{
    throw Data::Exceptions::CTQException("Open is not supported on CTQIMStream");
}

template <class C> std::int32_t CTQIMStream<C>::Read(C* buffer, std::int32_t count)
{
    if (this->m_bEOF || !this->m_bOpen || count <= 0 || this->m_iPosition < 0) return 0;
    const std::int32_t n = std::min(count, this->m_iLength - this->m_iPosition);
    if (n > 0)
        std::memcpy(buffer, this->m_pBase + this->m_iPosition, static_cast<std::size_t>(n) * sizeof(C));
    this->m_iPosition += n;
    this->m_pCurrent = this->m_pBase + this->m_iPosition;
    this->m_iReadCount += n;
    if (this->m_iPosition >= this->m_iLength) this->m_bEOF = true;
    return n;
}

template <class C> std::vector<C> CTQIMStream<C>::TakeBytes()
{
    std::vector<C> bytes;
    if (!this->m_storage.empty()) {
        bytes = std::move(this->m_storage);
        this->m_storage.clear();
        // The bytes now belong to the caller's vector, so the pointer is dropped before Close runs
        // Release.
        this->m_pBase = nullptr;
    } else if (this->m_pBase) {
        // A block not held in m_storage is copied whole, whatever the read position; Close then
        // releases the original by its rule.
        bytes.assign(this->m_pBase, this->m_pBase + this->m_iLength);
    }
    this->Close();
    return bytes;
}

template class CTQMStream<char>;
template class CTQIMStream<char>;

} // namespace Tolvark::IO
