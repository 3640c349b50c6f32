/*
 * Keeps message and type name in one record that copies of an exception share. The constructors
 * fill the record, and its destructor hands the message to the sink, so the sink gets the text the
 * record holds when the last copy goes, not the text at the throw.
 */
#include "Data/Exceptions/CTQException.h"

#include <atomic>

namespace Tolvark::Data::Exceptions {

namespace {
constexpr const char* kGenericType = "Generic TQ-Exception";
std::atomic<TQExceptionTextSink> g_sink{nullptr};
} // namespace

void TQSetExceptionTextSink(TQExceptionTextSink sink) noexcept
{
    g_sink = sink;
}

CTQException::CTQException() : m_record(std::make_shared<Record>())
{
    m_record->typeName = kGenericType;
    m_record->message = CTQString::Format("An exception of type '%s' has been thrown!", kGenericType);
}

CTQException::CTQException(const char* text) : m_record(std::make_shared<Record>())
{
    m_record->typeName = kGenericType;
    m_record->message = CTQString(text ? text : "");
}

CTQException::CTQException(const CTQString& text) : CTQException(text.c_str()) {}

CTQException::CTQException(const CTQString& text, const char* typeName) : CTQException(text.c_str())
{
    m_record->typeName = typeName ? typeName : kGenericType;
}

CTQException::~CTQException() = default;

CTQException::Record::~Record()
{
    // The sink is read once, so a concurrent change cannot turn it null between the test and the
    // call.
    if (const TQExceptionTextSink sink = g_sink) sink(message.c_str());
}

void CTQException::Assign(const CTQException& other)
{
    // Only the message changes, not the type name, and every copy that shares this record sees it.
    m_record->message = other.m_record->message;
}

const char* CTQException::GetMessage() const
{
    return m_record->message.c_str();
}

const char* CTQException::GetTypeName() const
{
    return m_record->typeName.c_str();
}

const char* CTQException::what() const noexcept
{
    return m_record->message.c_str();
}

} // namespace Tolvark::Data::Exceptions
