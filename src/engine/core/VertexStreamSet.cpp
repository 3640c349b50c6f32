/*
 * Keeps eight vertex buffers in step, so that one vertex index is valid in every stream. Append
 * and Reserve both go through GrowFor, which doubles the capacity until the request fits, and both
 * hand out the old fill count as the first index. Growing replaces the buffer objects, so a
 * pointer taken from Buffer() earlier must be fetched again after either call.
 */
#include "engine/core/VertexStreamSet.h"

#include "IO/CTQLog.h"

#include <cstring>
#include <string>

namespace quarn {

namespace gfx = pallomir::gfx;

namespace {

void LogStream(const char* what, int stream)
{
    Tolvark::IO::TQLogErrorNoThrow(std::string("[quarn][vertexbuffer]: ") + what + " stream " +
                                   std::to_string(stream) + " failed.\r\n");
}

} // namespace

VertexStreamSet::VertexStreamSet(gfx::Device& device, std::uint32_t usage, std::uint32_t capacity)
    : m_device(device), m_usage(usage), m_capacity(capacity)
{
    for (int s = 0; s < kStreams; ++s)
        m_buffers[s] = device.CreateVertexBuffer(kElementSizes[s] * capacity, usage, 0, gfx::POOL_DEFAULT);
}

// For example, 65000 vertices held plus 1000 new ones exceed a capacity of 65356, so one doubling
// to 130712 is enough. The sum is taken in 64 bits so that it cannot wrap.
bool VertexStreamSet::GrowFor(std::uint32_t n)
{
    while (std::uint64_t(m_capacity) < std::uint64_t(m_fill) + n)
        if (!Grow()) return false;
    return true;
}

bool VertexStreamSet::Grow()
{
    // Keeps the byte size of the widest stream, 16 bytes per vertex, within 32 bits after
    // doubling: 134217727 * 2 * 16 is 4294967264.
    if (m_capacity > 0x7FFFFFFFu / 16) return false;
    const std::uint32_t capacity = m_capacity * 2;
    for (int s = 0; s < kStreams; ++s) {
        auto grown = m_device.CreateVertexBuffer(kElementSizes[s] * capacity, m_usage, 0, gfx::POOL_DEFAULT);
        if (!grown) return false;
        void* target = nullptr;
        if (grown->Lock(0, 0, &target, 0) < 0) {
            Tolvark::IO::TQLogErrorNoThrow("[quarn][vertexbuffer]: Locking created tmp stream failed.\r\n");
            return false;
        }
        std::memset(target, 0, kElementSizes[s] * capacity);
        // A stream whose buffer could not be created earlier has nothing to copy and starts as
        // zeros.
        if (m_buffers[s]) {
            void* source = nullptr;
            if (m_buffers[s]->Lock(0, 0, &source, 0) < 0) {
                LogStream("Locking", s);
                grown->Unlock();
                return false;
            }
            std::memcpy(target, source, kElementSizes[s] * m_capacity);
            m_buffers[s]->Unlock();
        }
        grown->Unlock();
        m_buffers[s] = std::move(grown);
    }
    // Raised after all streams have grown. If a later stream fails, the earlier ones are already
    // larger but the old capacity still holds for all, and a retry copies just that much.
    m_capacity = capacity;
    return true;
}

std::int64_t VertexStreamSet::Append(const void* const streams[kStreams], std::uint32_t n)
{
    if (!streams || !streams[0] || !GrowFor(n)) return -1;
    for (int s = 0; s < kStreams; ++s) {
        if (!m_buffers[s]) continue;
        void* target = nullptr;
        const std::uint32_t size = kElementSizes[s];
        if (m_buffers[s]->Lock(m_fill * size, n * size, &target, 0) < 0) {
            LogStream("Locking", s);
            return -1;
        }
        if (streams[s])
            std::memcpy(target, streams[s], std::size_t(n) * size);
        else
            std::memset(target, 0, std::size_t(n) * size);
        if (m_buffers[s]->Unlock() < 0) LogStream("Unlocking", s);
    }
    // The fill count moves after every stream is written, so an Append that fails halfway leaves
    // its range to be overwritten by the next one.
    const std::uint32_t first = m_fill;
    m_fill += n;
    return first;
}

std::int64_t VertexStreamSet::Reserve(std::uint32_t n)
{
    if (!GrowFor(n)) return -1;
    const std::uint32_t first = m_fill;
    m_fill += n;
    return first;
}

} // namespace quarn
