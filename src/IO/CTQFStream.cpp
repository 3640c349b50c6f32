/*
 * Opens, positions and closes a file through a POSIX descriptor, while the length, position and
 * end flag are kept in the stream itself. OpenFile turns the mode into open(2) flags and fills
 * that state only once the file has passed its checks. It does not close an earlier descriptor, so
 * Close must come before a second OpenFile. System failures become exceptions carrying the
 * system's error text, but a Seek out of range is only answered with -1.
 */
#include "IO/CTQFStream.h"

#include "Data/Exceptions/CTQFileNotFoundException.h"
#include "Data/Exceptions/TQGetLastErrorString.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tolvark::IO {

using Data::CTQString;
using Data::Exceptions::CTQException;
using Data::Exceptions::TQGetLastErrorString;

template <class C> CTQFStream<C>::~CTQFStream()
{
    // Closes the descriptor directly, because Close can throw and a destructor must not.
    if (m_iHandle >= 0) ::close(m_iHandle);
}

template <class C> int CTQFStream<C>::OpenFlagsForMode(std::int32_t mode)
{
    // The dispositions are OR-ed together, as the original platform did.
    int disposition = 0;
    if (mode & TQ_MODE_CREATE_ALWAYS) disposition |= 2;
    if (mode & TQ_MODE_CREATE_NEW) disposition |= 1;
    if (mode & TQ_MODE_OPEN_ALWAYS) disposition |= 4;
    if (mode & TQ_MODE_OPEN_EXISTING) disposition |= 3;
    if (mode & TQ_MODE_TRUNCATE_EXISTING) disposition |= 5;
    // The codes overlap as bits, so combined modes can turn into another one: create-always with
    // create-new is 2 | 1 = 3 and opens existing files only. No disposition (0) or a sum such as 2
    // | 4 = 6 is refused.
    switch (disposition) {
    case 1:
        return O_CREAT | O_EXCL;
    case 2:
        return O_CREAT | O_TRUNC;
    case 3:
        return 0;
    case 4:
        return O_CREAT;
    case 5:
        return O_TRUNC;
    default:
        return -1;
    }
}

template <class C> void CTQFStream<C>::OpenFile(const CTQString& name, std::int32_t mode, int access)
{
    m_CFileName = name;
    m_iMode = mode;
    const int disposition = OpenFlagsForMode(mode);
    int flags = O_CLOEXEC;
    if (disposition < 0) {
        // No system call has failed here, so errno is set by hand to give the exception a fitting
        // text.
        errno = EINVAL;
        throw Data::Exceptions::CTQFileNotFoundException(name, TQGetLastErrorString());
    }
    flags |= disposition;
    if ((access & TQ_ACCESS_WRITE) && (access & TQ_ACCESS_READ))
        flags |= O_RDWR;
    else if (access & TQ_ACCESS_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // POSIX leaves O_TRUNC undefined on a read-only descriptor, so truncating raises the access to
    // read and write.
    if ((flags & O_TRUNC) && !(flags & (O_WRONLY | O_RDWR))) flags |= O_RDWR;

    const int fd = ::open(name.c_str(), flags, 0644);
    if (fd < 0) throw Data::Exceptions::CTQFileNotFoundException(name, TQGetLastErrorString());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // st starts zeroed, so after a failed fstat this test is false and the errno of fstat is
        // kept.
        if (S_ISDIR(st.st_mode)) errno = EISDIR;
        // The text is fetched before the close, which may change errno.
        const CTQString error = TQGetLastErrorString();
        ::close(fd);
        throw Data::Exceptions::CTQFileNotFoundException(name, error);
    }
    m_iHandle = fd;
    m_iLength = static_cast<std::int32_t>(st.st_size);
    m_iPosition = 0;
    m_bEOF = false;
    m_bOpen = true;
}

template <class C> std::int32_t CTQFStream<C>::Seek(std::int32_t offset, std::int32_t origin)
{
    // Summed in 64 bits so that offset plus position cannot overflow. With length 100, an offset
    // of -10 from the end gives 90.
    std::int64_t target = offset;
    if (origin == TQ_SEEK_CUR)
        target += m_iPosition;
    else if (origin == TQ_SEEK_END)
        target += m_iLength;
    // The end itself is a valid target and sets the end flag. Anything outside leaves the position
    // at -1, which makes CTQIFStream's Read return 0.
    if (target < 0 || target > m_iLength) {
        m_iPosition = -1;
        return -1;
    }
    if (m_iHandle >= 0 && ::lseek(m_iHandle, static_cast<off_t>(target), SEEK_SET) < 0)
        throw CTQException(CTQString(TQGetLastErrorString()));
    m_iPosition = static_cast<std::int32_t>(target);
    m_bEOF = m_iPosition >= m_iLength;
    return m_iPosition;
}

template <class C> void CTQFStream<C>::Close()
{
    if (m_iHandle >= 0) {
        const int fd = m_iHandle;
        // Forgotten before the close, so that a failure cannot lead to a second close of the same
        // number by the destructor.
        m_iHandle = -1;
        if (::close(fd) != 0)
            throw CTQException(CTQString::Format("An error occurred closing the file '%s' :'%s'", m_CFileName,
                                                 TQGetLastErrorString()));
    }
    m_bOpen = false;
}

// The member definitions live in this source file, so another character type needs its own
// instantiation here.
template class CTQFStream<char>;

} // namespace Tolvark::IO
