/*
 * Reads a file through a private read-only memory map. Open lets the base class open the file and
 * then maps its whole length; Read copies from the map at the position that the base class counts
 * and Seek moves. The descriptor's own offset plays no part in reading. Close removes the map
 * before it closes the descriptor.
 */
#include "IO/CTQIFStream.h"

#include "Data/Exceptions/CTQException.h"
#include "Data/Exceptions/TQGetLastErrorString.h"
#include "IO/TQPathResolver.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace Tolvark::IO {

using Data::CTQString;
using Data::Exceptions::CTQException;
using Data::Exceptions::TQGetLastErrorString;

template <class C> CTQIFStream<C>::CTQIFStream(const CTQString& name, std::int32_t mode)
{
    // Open takes its mode from this member, so it must be set first; 0 selects opening an existing
    // file for input.
    this->m_iMode = mode;
    Open(name);
}

template <class C> CTQIFStream<C>::~CTQIFStream()
{
    Unmap();
}

template <class C> void CTQIFStream<C>::Open(const CTQString& name)
{
    // Opening again would overwrite the handle and the view, so the old ones are released first.
    if (this->m_bOpen) Close();
    const std::int32_t mode = this->m_iMode ? this->m_iMode : (TQ_MODE_IN | TQ_MODE_OPEN_EXISTING);
    // Input needs read access only, so read-only data files open too.
    this->OpenFile(CTQString(TQResolvePath(name.Str())), mode, TQ_ACCESS_READ);
    // OpenFile stored the resolved path; the name the caller gave is put back for GetFileName and
    // later error texts.
    this->m_CFileName = name;
    // mmap refuses a length of 0, so an empty file gets no view and starts at its end, which keeps
    // Read away from the null pointer.
    if (this->m_iLength > 0) {
        void* view = ::mmap(nullptr, static_cast<std::size_t>(this->m_iLength), PROT_READ, MAP_PRIVATE,
                            this->Handle(), 0);
        if (view == MAP_FAILED) {
            const CTQString error = TQGetLastErrorString();
            CTQFStream<C>::Close();
            throw CTQException(error);
        }
        m_pView = static_cast<C*>(view);
        m_mappedLength = static_cast<std::size_t>(this->m_iLength);
    }
    this->m_bEOF = this->m_iLength == 0;
}

template <class C> std::int32_t CTQIFStream<C>::Read(C* buffer, std::int32_t count)
{
    if (this->m_bEOF || !this->m_bOpen || count <= 0 || this->m_iPosition < 0) return 0;
    // With length 10, position 8 and count 5, only 2 bytes are copied. The end flag is set by that
    // same read, not by the next one.
    const std::int32_t n = std::min(count, this->m_iLength - this->m_iPosition);
    if (n > 0) std::memcpy(buffer, m_pView + this->m_iPosition, static_cast<std::size_t>(n) * sizeof(C));
    this->m_iPosition += n;
    this->m_iReadCount += n;
    if (this->m_iPosition >= this->m_iLength) this->m_bEOF = true;
    return n;
}

template <class C> std::int32_t CTQIFStream<C>::Seek(std::int32_t offset, std::int32_t origin)
{
    return CTQFStream<C>::Seek(offset, origin);
}

template <class C> void CTQIFStream<C>::Unmap()
{
    if (!m_pView) return;
    void* view = m_pView;
    // Cleared before munmap, so a later Unmap does nothing even if this one throws.
    m_pView = nullptr;
    if (::munmap(view, m_mappedLength) != 0)
        throw CTQException(CTQString::Format("An error occurred when unmapping a view for file '%s' :'%s'",
                                             this->m_CFileName, TQGetLastErrorString()));
}

template <class C> void CTQIFStream<C>::Close()
{
    Unmap();
    CTQFStream<C>::Close();
}

template class CTQIFStream<char>;

} // namespace Tolvark::IO
