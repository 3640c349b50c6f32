/*
 * Puts the error text ahead of the file name in the message, the reverse of the parameter order.
 */
#include "Data/Exceptions/CTQFileNotFoundException.h"

namespace Tolvark::Data::Exceptions {

CTQFileNotFoundException::CTQFileNotFoundException(const CTQString& fileName, const CTQString& errorText)
    : CTQException(CTQString::Format("%o Filename: '%o'", errorText, fileName), "file not found exception"),
      m_fileName(fileName)
{
}

} // namespace Tolvark::Data::Exceptions
