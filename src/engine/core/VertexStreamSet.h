#pragma once
// Eight shared vertex buffers, one per stream, each with a fixed element size: geometry of
// many small objects lives in one set instead of a buffer each. Growing doubles the
// capacity and keeps what was written.
#include "engine/core/D3DTypes.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <memory>

namespace quarn {

class VertexStreamSet {
public:
    static constexpr int kStreams = 8;
    static constexpr std::uint32_t kElementSizes[kStreams] = {12, 12, 8, 4, 12, 12, 16, 16};
    static constexpr std::uint32_t kInitialCapacity = 65356;

    VertexStreamSet(pallomir::gfx::Device& device, std::uint32_t usage,
                    std::uint32_t capacity = kInitialCapacity);

    // Copies n vertices from the given arrays (stream 0 required, null arrays leave their
    // stream's range zero) behind the vertices already held; the first index, or -1.
    std::int64_t Append(const void* const streams[kStreams], std::uint32_t n);
    // Reserves n vertices for the caller to fill; the first index, or -1.
    std::int64_t Reserve(std::uint32_t n);

    pallomir::gfx::VertexBuffer* Buffer(int stream) const { return m_buffers[stream].get(); }
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t Fill() const { return m_fill; }

private:
    bool GrowFor(std::uint32_t n);
    bool Grow();

    pallomir::gfx::Device& m_device;
    std::uint32_t m_usage;
    std::uint32_t m_capacity;
    std::uint32_t m_fill = 0;
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_buffers[kStreams];
};

} // namespace quarn
