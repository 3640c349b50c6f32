#pragma once
// A compile result as bytes and back: how it crosses the pipe from the compiler worker and
// how the compile cache keeps it on disk.
#include "platform/fx/HlslCompiler.h"

#include <cstdint>
#include <string>

namespace pallomir::fx {

std::string EncodeCompileResult(const HlslCompileResult& result);
// False when the bytes are not a whole result.
bool DecodeCompileResult(const std::string& bytes, HlslCompileResult& result);

// Numbers and length-prefixed texts, the pieces of the encoded forms.
class ByteWriter {
public:
    void Number(std::uint32_t value);
    void Text(const std::string& text);
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class ByteReader {
public:
    explicit ByteReader(const std::string& bytes) : m_bytes(bytes) {}
    bool Number(std::uint32_t& value);
    bool Text(std::string& text);
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

} // namespace pallomir::fx
