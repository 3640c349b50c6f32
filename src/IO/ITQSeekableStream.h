#pragma once
#include "IO/ITQStream.h"

namespace Tolvark::IO {

enum : std::int32_t { TQ_SEEK_SET = 0, TQ_SEEK_CUR = 1, TQ_SEEK_END = 2 };

class ITQSeekableStream : public virtual CTQStream {
public:
    // The new position, or -1 when it would lie outside the stream.
    virtual std::int32_t Seek(std::int32_t offset, std::int32_t origin) = 0;
    virtual std::int32_t Tell() const = 0;
    virtual std::int32_t GetLength() const = 0;
};

class CTQSeekableStream : public ITQSeekableStream {
public:
    std::int32_t Tell() const override { return m_iPosition; }
    std::int32_t GetLength() const override { return m_iLength; }

protected:
    // The seek of a stream whose bytes all lie at hand: the target (from the start, the
    // current position or the last byte) must lie inside the stream, else the position
    // becomes -1. Answers the new position.
    std::int32_t SeekWithin(std::int32_t offset, std::int32_t origin)
    {
        std::int64_t target = offset;
        if (origin == TQ_SEEK_CUR)
            target += m_iPosition;
        else if (origin == TQ_SEEK_END)
            target += static_cast<std::int64_t>(m_iLength) - 1;
        if (target < 0 || target >= m_iLength) {
            m_iPosition = -1;
            return -1;
        }
        m_iPosition = static_cast<std::int32_t>(target);
        m_bEOF = false;
        return m_iPosition;
    }

    std::int32_t m_iPosition = -1;
    std::int32_t m_iLength = -1;
};

} // namespace Tolvark::IO
