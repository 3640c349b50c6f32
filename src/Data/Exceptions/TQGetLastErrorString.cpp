#include "Data/Exceptions/TQGetLastErrorString.h"

#include <cerrno>
#include <cstring>

namespace Tolvark::Data::Exceptions {

const char* TQGetLastErrorString()
{
    thread_local char buffer[1024];
    const int error = errno;
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    if (!text) return "FATAL: TQGetLastErrorString() itself failed!";
    if (text != buffer) {
        std::strncpy(buffer, text, sizeof buffer - 1);
        buffer[sizeof buffer - 1] = '\0';
    }
    return buffer;
}

} // namespace Tolvark::Data::Exceptions
