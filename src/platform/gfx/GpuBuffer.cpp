/*
 * Keeps each buffer twice, as a system-memory copy and as a GL buffer. Lock returns a pointer into
 * the copy and widens a dirty range; the Unlock that brings the lock count to zero uploads that
 * range. Grow needs an unlocked buffer and tells the device when the storage has been replaced.
 */
#include "platform/gfx/GpuBuffer.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlUtil.h"

#include <algorithm>
#include <atomic>

namespace pallomir::gfx {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
} // namespace

GpuBuffer::GpuBuffer(Device& device, uint32_t length, uint32_t usage, uint32_t pool)
    : Resource(device), m_data(length, 0), m_usage(usage), m_pool(pool), m_serial(g_nextSerial++)
{
    if (length == 0) return;
    GlDrainErrors();
    glGenBuffers(1, &m_name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, m_data.data(), GlUsage());
    // A failed allocation leaves the name at 0, which is what Created() tests.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &m_name);
        m_name = 0;
    }
}

GpuBuffer::~GpuBuffer()
{
    if (m_name && !IsOrphaned()) glDeleteBuffers(1, &m_name);
}

GLenum GpuBuffer::GlUsage() const
{
    return (m_usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

HResult GpuBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (!data) return ERR_INVALIDCALL;
    *data = nullptr;
    if (IsOrphaned()) return ERR_INVALIDCALL;
    // A zero offset and size lock the whole buffer.
    if (offset == 0 && size == 0) size = Length();
    // Written as a subtraction because offset + size can wrap: with length 100, offset 50 and size
    // 0xFFFFFFF0 would sum to 34 and pass.
    if (offset > Length() || size > Length() - offset) return ERR_INVALIDCALL;
    if (!(flags & LOCK_READONLY)) {
        // After a read-only first lock the range is still 0..0; merging with it would stretch the
        // upload back to byte 0.
        if (m_lockCount == 0 || m_dirtyBegin == m_dirtyEnd) {
            m_dirtyBegin = offset;
            m_dirtyEnd = offset + size;
        } else {
            // Nested locks upload one covering span: 0..16 and 64..80 become 0..80, including the
            // untouched bytes between.
            m_dirtyBegin = std::min(m_dirtyBegin, offset);
            m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
        }
        if (flags & LOCK_DISCARD) m_discard = true;
    }
    ++m_lockCount;
    *data = m_data.data() + offset;
    return S_OK_RESULT;
}

HResult GpuBuffer::Unlock()
{
    if (m_lockCount == 0 || IsOrphaned()) return ERR_INVALIDCALL;
    if (--m_lockCount > 0) return S_OK_RESULT;
    if (m_dirtyEnd > m_dirtyBegin && m_name) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        // A discarding lock lets the driver hand out fresh storage instead of waiting for
        // draws that still read the old contents.
        if (m_discard) glBufferData(GL_COPY_WRITE_BUFFER, Length(), nullptr, GlUsage());
        // Fresh storage has undefined contents, so the whole copy is sent, not just the dirty
        // range.
        if (m_discard)
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, Length(), m_data.data());
        else
            glBufferSubData(GL_COPY_WRITE_BUFFER, m_dirtyBegin, m_dirtyEnd - m_dirtyBegin,
                            m_data.data() + m_dirtyBegin);
    }
    m_dirtyBegin = m_dirtyEnd = 0;
    m_discard = false;
    return S_OK_RESULT;
}

HResult GpuBuffer::Grow(uint32_t newLength)
{
    if (m_lockCount > 0 || IsOrphaned()) return ERR_INVALIDCALL;
    if (newLength <= Length()) return S_OK_RESULT;
    m_data.resize(newLength, 0);
    GlDrainErrors();
    if (!m_name) glGenBuffers(1, &m_name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    glBufferData(GL_COPY_WRITE_BUFFER, newLength, m_data.data(), GlUsage());
    if (glGetError() != GL_NO_ERROR) return E_OUTOFMEMORY_RESULT;
    GetDevice().BufferStorageChanged(this);
    return S_OK_RESULT;
}

} // namespace pallomir::gfx
