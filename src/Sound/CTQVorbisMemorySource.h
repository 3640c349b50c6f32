#pragma once
// The compressed music as the decoder reads it: a block of memory with a read position.
// The decoder reaches it only through the read, seek, tell and close callbacks built on
// these operations, never through the stream classes.
#include <cstddef>
#include <cstdint>

namespace Tolvark::Sound {

class CTQVorbisMemorySource {
public:
    void Assign(const char* data, std::size_t length);

    // Copies up to `count` items of `size` bytes; returns the items copied.
    std::size_t Read(void* dst, std::size_t size, std::size_t count);
    // Origins 0 (start), 1 (current) and 2 (end); any other origin means the start. A target
    // outside 0..length fails with -1 and keeps the position; success returns 0.
    int Seek(std::int64_t offset, int origin);
    long Tell() const { return static_cast<long>(m_uPosition); }

private:
    const char* m_pData = nullptr;
    std::size_t m_uLength = 0;
    std::size_t m_uPosition = 0;
};

} // namespace Tolvark::Sound
