#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace Tolvark::Tools {

// A file's bytes, read-only, mapped from the page cache rather than copied: an archive of
// tens of megabytes is there at once, without a buffer to clear and fill first.
class CTQMappedFile {
public:
    // Null when the file cannot be opened or mapped.
    static std::unique_ptr<CTQMappedFile> Open(const std::filesystem::path& path);
    ~CTQMappedFile();
    CTQMappedFile(const CTQMappedFile&) = delete;
    CTQMappedFile& operator=(const CTQMappedFile&) = delete;

    const std::uint8_t* Data() const { return m_pData; }
    std::size_t Size() const { return m_size; }

private:
    CTQMappedFile() = default;

    const std::uint8_t* m_pData = nullptr;
    std::size_t m_size = 0;
    void* m_pMapping = nullptr;
};

} // namespace Tolvark::Tools
