/*
 * Gives a memory block the manners of fread, fseek and ftell, which the Vorbis callbacks pass on
 * to the library.
 */
#include "Sound/CTQVorbisMemorySource.h"

#include <algorithm>
#include <cstring>

namespace Tolvark::Sound {

void CTQVorbisMemorySource::Assign(const char* data, std::size_t length)
{
    m_pData = data;
    // A null block counts as empty, so Read returns before it touches the pointer.
    m_uLength = data ? length : 0;
    m_uPosition = 0;
}

std::size_t CTQVorbisMemorySource::Read(void* dst, std::size_t size, std::size_t count)
{
    if (size == 0 || count == 0 || m_uPosition >= m_uLength) return 0;
    // Only whole items are copied: with 10 bytes left and a size of 4, 2 items (8 bytes) go out
    // and the last 2 bytes stay unread. The check above also keeps a size of 0 out of this
    // division.
    const std::size_t items = std::min(count, (m_uLength - m_uPosition) / size);
    std::memcpy(dst, m_pData + m_uPosition, items * size);
    m_uPosition += items * size;
    return items;
}

int CTQVorbisMemorySource::Seek(std::int64_t offset, int origin)
{
    std::int64_t target = 0;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<std::int64_t>(m_uPosition) + offset;
        break;
    // The end itself is a valid position: the decoder learns the file's length by seeking
    // there and asking for the position.
    case 2:
        target = static_cast<std::int64_t>(m_uLength) + offset;
        break;
    default:
        target = 0;
        break;
    }
    if (target < 0 || target > static_cast<std::int64_t>(m_uLength)) return -1;
    m_uPosition = static_cast<std::size_t>(target);
    return 0;
}

} // namespace Tolvark::Sound
