#pragma once
// The root of the system's exceptions. An exception leaves its text in "Error.log" when it
// is destroyed, so every failure that was caught and dropped is still on record; copies
// share one record and the text is written once, when the last copy goes.
#include "Data/CTQString.h"

#include <exception>
#include <memory>
#include <string>

namespace Tolvark::Data::Exceptions {

class CTQException : public std::exception {
public:
    CTQException();
    explicit CTQException(const char* text);
    explicit CTQException(const CTQString& text);
    CTQException(const CTQString& text, const char* typeName);
    CTQException(const CTQException& other) = default;
    CTQException& operator=(const CTQException& other) = default;
    ~CTQException() override;

    // Copies the message of another exception.
    virtual void Assign(const CTQException& other);
    virtual const char* GetMessage() const;

    const char* GetTypeName() const;
    const char* what() const noexcept override;

private:
    struct Record {
        CTQString message;
        std::string typeName;
        ~Record();
    };
    std::shared_ptr<Record> m_record;
};

// Where the text of every exception goes when it is made. The log sits above the
// exceptions and installs its error channel here, so that the exceptions depend on nothing;
// without a sink the text is only carried by the exception.
using TQExceptionTextSink = void (*)(const char* text) noexcept;
void TQSetExceptionTextSink(TQExceptionTextSink sink) noexcept;

} // namespace Tolvark::Data::Exceptions
