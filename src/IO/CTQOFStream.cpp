/*
 * Opens a file for writing and hands data straight to the system's write call, without a buffer of
 * its own. Write either delivers everything or throws.
 */
#include "IO/CTQOFStream.h"

#include "Data/Exceptions/CTQException.h"
#include "Data/Exceptions/TQGetLastErrorString.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace Tolvark::IO {

using Data::CTQString;
using Data::Exceptions::CTQException;
using Data::Exceptions::TQGetLastErrorString;

template <class C> CTQOFStream<C>::CTQOFStream(const CTQString& name, std::int32_t mode)
{
    this->OpenFile(name, mode, TQ_ACCESS_WRITE);
}

template <class C> std::int32_t CTQOFStream<C>::Write(const C* data, std::int32_t count)
{
    if (count <= 0) return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    std::size_t left = static_cast<std::size_t>(count) * sizeof(C);
    // The system may take only part: if 60 of 100 bytes go out, the next round sends the other 40.
    // A call interrupted by a signal is repeated.
    while (left > 0) {
        const ssize_t n = ::write(this->Handle(), bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw CTQException(CTQString::Format("Error writing to file '%s' : '%s'", this->m_CFileName,
                                                 TQGetLastErrorString()));
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    this->m_iWriteCount += count;
    this->m_iPosition += count;
    // Overwriting inside the file keeps its length: 20 elements at position 40 of 100 leave it at
    // 100.
    this->m_iLength = std::max(this->m_iLength, this->m_iPosition);
    return count;
}

template class CTQOFStream<char>;

} // namespace Tolvark::IO
