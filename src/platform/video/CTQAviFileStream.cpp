/*
 * Forwards each stream call to the shared file object together with the stream's number, and keeps
 * no state of its own about format or length.
 */
#include "platform/video/CTQAviFileStream.h"

#include "platform/video/CTQAviFile.h"

namespace Tolvark::Platform {

// The index is a position in the file's stream list. It stays valid because a stream is not
// removed once its handle exists.
CTQAviFileStream::CTQAviFileStream(std::shared_ptr<CTQAviFile> file, std::size_t index)
    : m_file(std::move(file)), m_index(index)
{
}

std::int32_t CTQAviFileStream::SetFormat(const void* format, std::uint32_t bytes)
{
    return m_file->SetFormat(m_index, format, bytes);
}

std::int32_t CTQAviFileStream::Write(std::int32_t start, std::int32_t samples, const void* data,
                                     std::uint32_t bytes, std::uint32_t flags, std::int32_t* samplesWritten,
                                     std::int32_t* bytesWritten)
{
    return m_file->Write(m_index, start, samples, data, bytes, flags, samplesWritten, bytesWritten);
}

std::int32_t CTQAviFileStream::GetLength() const
{
    return m_file->GetLength(m_index);
}

} // namespace Tolvark::Platform
