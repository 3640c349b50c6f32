/*
 * Flattens a compile result into length-prefixed texts and 32-bit numbers and reads it back. The
 * format carries no field names or tags, so encoder and decoder must handle the same fields in the
 * same order, and a change to one needs the same change in the other. The reader checks the
 * remaining length before each piece, and a failed read ends the decoding.
 */
#include "platform/fx/CompileResultCodec.h"

#include <cstring>

namespace pallomir::fx {

void ByteWriter::Number(std::uint32_t value)
{
    // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes += static_cast<char>(value >> shift & 0xFF);
}

void ByteWriter::Text(const std::string& text)
{
    Number(static_cast<std::uint32_t>(text.size()));
    m_bytes += text;
}

bool ByteReader::Number(std::uint32_t& value)
{
    // The subtraction cannot wrap, because m_at moves forward only over bytes already checked to
    // be there.
    if (m_bytes.size() - m_at < 4) return false;
    value = 0;
    for (int k = 0; k < 4; ++k)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[m_at + k])) << (8 * k);
    m_at += 4;
    return true;
}

bool ByteReader::Text(std::string& text)
{
    std::uint32_t size = 0;
    // The size is tested against what is left before any copy. A failure here leaves the reader
    // past the length, so reading cannot simply be tried again.
    if (!Number(size) || m_bytes.size() - m_at < size) return false;
    text.assign(m_bytes, m_at, size);
    m_at += size;
    return true;
}

std::string EncodeCompileResult(const HlslCompileResult& result)
{
    ByteWriter w;
    const CompiledShader& s = result.shader;
    // Bit 0 holds ok and bit 1 holds compilerFailed, so a plain success is 1 and a failed compiler
    // without ok is 2.
    w.Number((result.ok ? 1u : 0u) | (result.compilerFailed ? 2u : 0u));
    w.Text(result.errors);
    w.Number(s.stage == ShaderStage::Vertex ? 0 : 1);
    w.Text(s.glsl);
    w.Number(static_cast<std::uint32_t>(s.constants.size()));
    for (const ConstantInfo& c : s.constants) {
        w.Text(c.name);
        w.Number(c.firstRegister);
        w.Number(c.component);
        w.Number(c.registerCount);
        w.Number(c.rowMajor ? 1 : 0);
    }
    w.Number(static_cast<std::uint32_t>(s.samplers.size()));
    for (const SamplerInfo& sampler : s.samplers) {
        w.Text(sampler.name);
        w.Number(sampler.stage);
        w.Number(static_cast<std::uint32_t>(sampler.kind));
    }
    w.Number(static_cast<std::uint32_t>(s.inputs.size()));
    for (const VertexInputInfo& input : s.inputs) {
        w.Text(input.usage);
        w.Number(input.index);
    }
    return w.Bytes();
}

bool DecodeCompileResult(const std::string& bytes, HlslCompileResult& result)
{
    // Clears what the caller had; on a false return the result may be partly filled and must not
    // be used.
    result = HlslCompileResult();
    ByteReader r(bytes);
    CompiledShader& s = result.shader;
    std::uint32_t flags = 0, stage = 0, count = 0;
    if (!r.Number(flags) || !r.Text(result.errors) || !r.Number(stage) || !r.Text(s.glsl) || stage > 1)
        return false;
    result.ok = (flags & 1) != 0;
    result.compilerFailed = (flags & 2) != 0;
    s.stage = stage == 0 ? ShaderStage::Vertex : ShaderStage::Pixel;
    // Every element takes at least a few bytes: a count the bytes cannot hold is refused
    // before anything is made for it.
    if (!r.Number(count) || count > bytes.size() / 20) return false;
    // A constant takes at least 20 bytes, a 4-byte name length and four numbers, so 200 bytes in
    // all can claim no more than 10 of them.
    s.constants.resize(count);
    for (ConstantInfo& c : s.constants) {
        std::uint32_t rowMajor = 0;
        if (!r.Text(c.name) || !r.Number(c.firstRegister) || !r.Number(c.component) ||
            !r.Number(c.registerCount) || !r.Number(rowMajor))
            return false;
        c.rowMajor = rowMajor != 0;
    }
    // The least here is 12 bytes: the name's length, the stage and the kind.
    if (!r.Number(count) || count > bytes.size() / 12) return false;
    s.samplers.resize(count);
    for (SamplerInfo& sampler : s.samplers) {
        // Read as a number first, so that a value above Cube is refused before it is cast to the
        // enumeration.
        std::uint32_t kind = 0;
        if (!r.Text(sampler.name) || !r.Number(sampler.stage) || !r.Number(kind) ||
            kind > static_cast<std::uint32_t>(SamplerInfo::Kind::Cube))
            return false;
        sampler.kind = static_cast<SamplerInfo::Kind>(kind);
    }
    // The least here is 8 bytes: the usage's length and the index.
    if (!r.Number(count) || count > bytes.size() / 8) return false;
    s.inputs.resize(count);
    for (VertexInputInfo& input : s.inputs)
        if (!r.Text(input.usage) || !r.Number(input.index)) return false;
    // Bytes left over mean that the layouts disagree, so they fail the decoding as well.
    return r.AtEnd();
}

} // namespace pallomir::fx
