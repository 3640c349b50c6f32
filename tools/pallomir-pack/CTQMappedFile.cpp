/*
 * Maps a regular file into memory for reading and unmaps it on destruction. Open returns null on
 * failure and closes the descriptor on every path, since a mapping stays valid without it.
 */
#include "CTQMappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tolvark::Tools {

std::unique_ptr<CTQMappedFile> CTQMappedFile::Open(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::unique_ptr<CTQMappedFile> file(new CTQMappedFile);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    file->m_size = static_cast<std::size_t>(info.st_size);
    // mmap refuses a length of zero, so an empty file gives a valid object without a mapping.
    if (file->m_size > 0) {
        void* mapping = ::mmap(nullptr, file->m_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapping == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        file->m_pMapping = mapping;
        file->m_pData = static_cast<const std::uint8_t*>(mapping);
    }
    ::close(fd);
    return file;
}

CTQMappedFile::~CTQMappedFile()
{
    if (m_pMapping) ::munmap(m_pMapping, m_size);
}

} // namespace Tolvark::Tools
