#pragma once
// The handle of one stream inside a CTQAviFile; shares the file object so that releasing
// handles and the file in any order is safe.
#include "platform/video/ITQAviStream.h"

#include <cstddef>
#include <memory>

namespace Tolvark::Platform {

class CTQAviFile;

class CTQAviFileStream : public ITQAviStream {
public:
    CTQAviFileStream(std::shared_ptr<CTQAviFile> file, std::size_t index);

    std::int32_t SetFormat(const void* format, std::uint32_t bytes) override;
    std::int32_t Write(std::int32_t start, std::int32_t samples, const void* data, std::uint32_t bytes,
                       std::uint32_t flags, std::int32_t* samplesWritten,
                       std::int32_t* bytesWritten) override;
    std::int32_t GetLength() const override;

private:
    std::shared_ptr<CTQAviFile> m_file;
    std::size_t m_index;
};

} // namespace Tolvark::Platform
