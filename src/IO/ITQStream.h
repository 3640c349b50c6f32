#pragma once
// The root of the stream family. Interfaces derive virtually from CTQStream so a class that
// is both input and output (or input and seekable) holds one root part.
#include <cstdint>

namespace Tolvark::IO {

// Open-mode flags.
enum : std::int32_t {
    TQ_MODE_IN = 0x01,
    TQ_MODE_OUT = 0x02,
    TQ_MODE_CREATE_ALWAYS = 0x04,
    TQ_MODE_CREATE_NEW = 0x08,
    TQ_MODE_OPEN_ALWAYS = 0x10,
    TQ_MODE_OPEN_EXISTING = 0x20,
    TQ_MODE_TRUNCATE_EXISTING = 0x40,
};

class ITQStream {
public:
    virtual ~ITQStream() = default;
    virtual bool IsOpen() const = 0;
    virtual bool IsEOF() const = 0;
    virtual std::int32_t GetMode() const = 0;
    virtual void SetMode(std::int32_t mode) = 0;
    virtual void Close() = 0;
};

class CTQStream : public ITQStream {
public:
    bool IsOpen() const override { return m_bOpen; }
    bool IsEOF() const override { return m_bEOF; }
    std::int32_t GetMode() const override { return m_iMode; }
    void SetMode(std::int32_t mode) override { m_iMode = mode; }

protected:
    bool m_bOpen = false;
    bool m_bEOF = false;
    std::int32_t m_iMode = 0;
};

} // namespace Tolvark::IO
