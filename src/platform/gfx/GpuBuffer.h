#pragma once
// A vertex or index buffer: a GL buffer with a system-memory copy. Lock hands out a
// pointer into the copy; the last Unlock sends the touched bytes to GL. Grow enlarges the
// buffer and keeps its contents.
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <vector>

namespace pallomir::gfx {

class GpuBuffer : public Resource {
public:
    ~GpuBuffer() override;

    HResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HResult Unlock();
    HResult Grow(uint32_t newLength);

    uint32_t Length() const { return uint32_t(m_data.size()); }
    uint32_t Usage() const { return m_usage; }
    uint32_t PoolKind() const { return m_pool; }
    unsigned Name() const { return m_name; }
    // Unique among all buffers of the process: a buffer made at the address of a freed one
    // still differs from it, so a cache of bindings keyed on it never mistakes the two.
    uint64_t Serial() const { return m_serial; }
    // The system-memory copy, as the device draws it for immediate-mode draws and tests.
    const uint8_t* Data() const { return m_data.data(); }

protected:
    GpuBuffer(Device& device, uint32_t length, uint32_t usage, uint32_t pool);
    bool Created() const { return m_name != 0; }

private:
    unsigned GlUsage() const;

    std::vector<uint8_t> m_data;
    uint32_t m_usage;
    uint32_t m_pool;
    unsigned m_name = 0;
    uint64_t m_serial;
    int m_lockCount = 0;
    uint32_t m_dirtyBegin = 0;
    uint32_t m_dirtyEnd = 0;
    bool m_discard = false;
};

class VertexBuffer : public GpuBuffer {
public:
    VertexBuffer(Device& device, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
        : GpuBuffer(device, length, usage, pool), m_fvf(fvf)
    {
    }
    uint32_t Fvf() const { return m_fvf; }
    bool IsValid() const { return Created(); }

private:
    uint32_t m_fvf;
};

class IndexBuffer : public GpuBuffer {
public:
    IndexBuffer(Device& device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
        : GpuBuffer(device, length, usage, pool), m_format(format)
    {
    }
    uint32_t Format() const { return m_format; }
    uint32_t IndexSize() const { return m_format == TQFMT_INDEX32 ? 4 : 2; }
    bool IsValid() const { return Created(); }

private:
    uint32_t m_format;
};

} // namespace pallomir::gfx
