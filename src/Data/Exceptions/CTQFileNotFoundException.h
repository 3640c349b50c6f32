#pragma once
#include "Data/Exceptions/CTQException.h"

namespace Tolvark::Data::Exceptions {

class CTQFileNotFoundException : public CTQException {
public:
    // Message "%o Filename: '%o'" with the system's error text and the file name.
    CTQFileNotFoundException(const CTQString& fileName, const CTQString& errorText);
    const CTQString& GetFileName() const { return m_fileName; }

private:
    CTQString m_fileName;
};

} // namespace Tolvark::Data::Exceptions
