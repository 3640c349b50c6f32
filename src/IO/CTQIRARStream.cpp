/*
 * Serves single members of a RAR archive as a readable, seekable stream. Open decompresses one
 * whole member into m_member, and Read and Seek then work on that copy without touching the
 * archive. The archive bytes come from a file mapping the stream owns or from a block the caller
 * keeps alive. TakeMember passes the copy on as a separate stream, so it outlives the next Open.
 */
#include "IO/CTQIRARStream.h"

#include "IO/TQRarExtract.h"

#include <algorithm>
#include <cstring>

namespace Tolvark::IO {

template <class C>
CTQIRARStream<C>::CTQIRARStream(const Data::CTQString& path)
    : m_file(std::make_unique<CTQIFStream<C>>(path, TQ_MODE_IN | TQ_MODE_OPEN_EXISTING))
{
    m_pArchive = m_file->GetData();
    // A negative length becomes 0 here, as the cast would turn -1 into 4294967295.
    m_archiveSize = static_cast<std::uint32_t>(std::max(m_file->GetLength(), 0));
    this->m_bOpen = true;
}

template <class C>
CTQIRARStream<C>::CTQIRARStream(const C* archive, std::uint32_t size)
    : m_pArchive(archive), m_archiveSize(size)
{
    this->m_bOpen = true;
}

template <class C> CTQIRARStream<C>::~CTQIRARStream() = default;

template <class C> void CTQIRARStream<C>::Open(const Data::CTQString& name)
{
    Close();
    m_member.clear();
    if (m_pArchive) TQRarExtract(name.c_str(), m_pArchive, m_archiveSize, m_member);
    this->m_iLength = static_cast<std::int32_t>(m_member.size());
    this->m_iPosition = 0;
    // An empty member is at its end at once, so the first Read returns 0.
    this->m_bEOF = m_member.empty();
    this->m_bOpen = true;
}

template <class C> std::int32_t CTQIRARStream<C>::Read(C* buffer, std::int32_t count)
{
    // A failed Seek leaves the position at -1, and reads deliver nothing until a later Seek
    // succeeds.
    if (this->m_bEOF || count <= 0 || this->m_iPosition < 0) return 0;
    const std::int32_t n = std::min(count, this->m_iLength - this->m_iPosition);
    if (n > 0)
        std::memcpy(buffer, m_member.data() + this->m_iPosition, static_cast<std::size_t>(n) * sizeof(C));
    this->m_iPosition += n;
    this->m_iReadCount += n;
    // The read that reaches the end sets the flag: with 10 bytes, Read(8) gives 8, and the next
    // gives 2 and sets it.
    if (this->m_iPosition >= this->m_iLength) this->m_bEOF = true;
    return n;
}

template <class C> std::int32_t CTQIRARStream<C>::Seek(std::int32_t offset, std::int32_t origin)
{
    // Same rules as a memory stream over the member.
    return this->SeekWithin(offset, origin);
}

template <class C> void CTQIRARStream<C>::Close()
{
    m_member.clear();
    m_member.shrink_to_fit();
    this->m_iLength = 0;
    this->m_iPosition = 0;
    this->m_bEOF = true;
    this->m_bOpen = false;
}

template <class C> Common::CTQSmartPtr<ITQIStream<C>> CTQIRARStream<C>::TakeMember()
{
    auto* stream = new CTQIMStream<C>(std::move(m_member));
    Common::CTQSmartPtr<ITQIStream<C>> result(stream);
    m_member.clear();
    // Resets length and position, which still describe the bytes just moved out. The archive
    // pointer stays, so Open can load another member.
    Close();
    return result;
}

template <class C> void CTQIRARStream<C>::DetachArchive()
{
    m_pArchive = nullptr;
    m_archiveSize = 0;
}

template class CTQIRARStream<char>;

} // namespace Tolvark::IO
