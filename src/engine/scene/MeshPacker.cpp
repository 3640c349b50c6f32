/*
 * Packs and unpacks float streams, normals and matrices. Streams and normals pass through a bit
 * buffer stored behind its byte count, while matrices go to the file byte by byte without one.
 * Values become whole steps between two limits: a float stream carries its own limits, angles use
 * the fixed ones of the class. Reader and writer must agree on limits, bit order and byte order,
 * since the data holds nothing to check them by.
 */
#include "engine/scene/MeshPacker.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

namespace {

class BitReader {
public:
    explicit BitReader(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t BitsLeft() const { return std::uint64_t(m_bytes.size()) * 8 - m_bit; }
    // Takes up to 32 bits, the first one becoming the lowest bit of the result. The end of the
    // buffer is not tested here, so callers ask NeedBits first.
    std::uint32_t Read(unsigned bits)
    {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < bits; ++i, ++m_bit)
            value |= std::uint32_t((m_bytes[m_bit >> 3] >> (m_bit & 7)) & 1u) << i;
        return value;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bit = 0;
};

class BitWriter {
public:
    void Write(std::uint32_t value, unsigned bits)
    {
        for (unsigned i = 0; i < bits; ++i, ++m_bit) {
            // A new zero byte is added whenever the last one is full, so the unused high bits at
            // the end stay zero. Writing 5 in 3 bits and then 1 in 1 bit gives the byte 0x0D.
            if ((m_bit & 7) == 0) m_bytes.push_back(0);
            m_bytes.back() |= std::uint8_t(((value >> i) & 1u) << (m_bit & 7));
        }
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bit = 0;
};

BitReader Block(QrnReader& in, const char* what)
{
    // Count checks the size before the buffer is allocated.
    const std::uint32_t size = in.Count(in.I32(), 1, what);
    std::vector<std::uint8_t> bytes(size);
    in.Bytes(bytes.data(), size);
    return BitReader(std::move(bytes));
}

// Guards the unchecked BitReader::Read. The wanted count is 64 bits wide because count × symbol
// size can exceed 32 bits.
void NeedBits(const BitReader& bits, std::uint64_t wanted, const char* what)
{
    if (bits.BitsLeft() < wanted)
        throw CTQException(std::string("[quarn][packer]: ") + what + " holds " +
                           std::to_string(bits.BitsLeft()) + " bits, " + std::to_string(wanted) +
                           " are needed.");
}

float FromBits(std::uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

std::uint32_t ToBits(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// The highest step of a symbol size, 2^bits − 1: 15 for 4 bits, 255 for 8. A double holds it
// exactly even for 32 bits.
double Levels(unsigned bits)
{
    return std::ldexp(1.0, int(bits)) - 1.0;
}

std::uint32_t Quantise(double v, double min, double max, unsigned bits)
{
    // When all values are equal there is no range to divide by; step 0 then decodes to the
    // minimum, which is that value.
    if (!(max > min)) return 0;
    // In the range 0 to 1 with 4 bits, 0.5 gives 7.5, which rounds to step 8 and decodes to 8 /
    // 15, about 0.533.
    const double q = std::nearbyint((v - min) / (max - min) * Levels(bits));
    // Not a number (a damaged value read back) quantises to the minimum.
    if (!(q >= 0)) return 0;
    return std::uint32_t(std::min(q, Levels(bits)));
}

double Dequantise(std::uint32_t q, double min, double max, unsigned bits)
{
    // Goes through float because ReadFloatStream returns floats, so the error measured while
    // packing includes that rounding.
    return double(float(double(q) * (max - min) / Levels(bits) + min));
}

// The inverse of MeshPacker::Angle. Angles beyond the limits are held at the end steps, and a
// value that is not a number gives 0. Angle 0 falls between two steps: with max 255 it gives
// 127.5, stored as 128, which decodes to about 0.0039 × limit.
std::uint32_t AngleBits(float angle, float limit, std::uint32_t max)
{
    const double f = std::nearbyint((double(angle) / limit + 1.0) * 0.5 * max);
    if (!(f >= 0)) return 0;
    return std::uint32_t(std::min(f, double(max)));
}

void Write24(QrnWriter& out, float v)
{
    // Rounded rather than cut, so that a length recomputed from a decoded row (a few units
    // in the last place off) is written as it was read.
    const std::uint32_t full = ToBits(v);
    // Keeps the upper 24 bits of the float and adds one when the dropped byte is at least 0x80.
    // The second test stops the sum from overflowing 24 bits. 1.0f is 0x3F800000 and is stored as
    // the bytes 00 80 3F.
    const std::uint32_t bits = (full >> 8) + ((full & 0xFF) >= 0x80 && (full >> 8) != 0xFFFFFF ? 1 : 0);
    out.U8(std::uint8_t(bits)), out.U8(std::uint8_t(bits >> 8)), out.U8(std::uint8_t(bits >> 16));
}

float Read24(QrnReader& in)
{
    const std::uint32_t b0 = in.U8(), b1 = in.U8(), b2 = in.U8();
    // The dropped low byte comes back as zero.
    return FromBits((b0 | b1 << 8 | b2 << 16) << 8);
}

} // namespace

float MeshPacker::Angle(std::uint32_t q, std::uint32_t max, float limit)
{
    // Step 0 gives −limit and step max gives +limit.
    return (float(q) / float(max) * 2.0f - 1.0f) * limit;
}

namespace {

// The direction of an elevation and an azimuth. The elevation is kept within ±π/2 (the
// single-precision limits lie just beyond): past the pole the cosine turns negative, which
// points the tiny horizontal part the wrong way and loses the azimuth when written again.
void Direction(float theta, float phi, float length, float* out)
{
    const double t = std::clamp(double(theta), -1.5707963267948966, 1.5707963267948966);
    out[0] = float(length * std::cos(t) * std::cos(double(phi)));
    out[1] = float(length * std::cos(t) * std::sin(double(phi)));
    out[2] = float(length * std::sin(t));
}

} // namespace

std::vector<float> MeshPacker::ReadFloatStream(QrnReader& in, std::uint32_t count)
{
    BitReader bits = Block(in, "packed float stream size");
    // The header takes 32 + 32 + 8 = 72 bits: minimum, maximum and symbol size.
    NeedBits(bits, 72, "A packed float stream");
    const float min = FromBits(bits.Read(32));
    const float max = FromBits(bits.Read(32));
    const unsigned symbol = bits.Read(8);
    Tolvark::IO::CTQLog::Instance().Debug("[quarn][packer]: Stream to decode has a Symbolsize of " +
                                          std::to_string(symbol) + " Bits.\r\n");
    // Checked before the size is used: 0 would make Levels zero and divide by it, and more than 32
    // bits do not fit the value read.
    if (symbol < 1 || symbol > 32)
        throw CTQException("[quarn][packer]: Symbol size " + std::to_string(symbol) +
                           " is not 1 to 32 bits.");
    NeedBits(bits, std::uint64_t(count) * symbol, "A packed float stream");
    std::vector<float> values(count);
    const double range = double(max) - double(min);
    const std::uint32_t top = std::uint32_t(Levels(symbol));
    for (float& v : values) {
        // The ends decode exactly, so that the stream written again has the same limits.
        const std::uint32_t q = bits.Read(symbol);
        v = q == top ? max : q == 0 ? min : float(double(q) * range / Levels(symbol) + min);
    }
    return values;
}

std::vector<float> MeshPacker::ReadNormals(QrnReader& in, std::uint32_t count)
{
    BitReader bits = Block(in, "packed normals size");
    NeedBits(bits, std::uint64_t(count) * 16, "A packed normal stream");
    std::vector<float> normals(std::size_t(count) * 3);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The elevation is stored before the azimuth. The two reads are separate statements
        // because the order of reads inside one call's arguments is not fixed.
        const float theta = Angle(bits.Read(8), 255, kNormalThetaLimit);
        const float phi = Angle(bits.Read(8), 255, kNormalPhiLimit);
        Direction(theta, phi, 1.0f, &normals[i * 3]);
    }
    return normals;
}

pallomir::gfx::Matrix MeshPacker::ReadMatrix(QrnReader& in)
{
    pallomir::gfx::Matrix m;
    for (int row = 0; row < 3; ++row) {
        // The low bytes of both angles come first, then both high bytes. A row takes 4 + 3 bytes
        // and the translation 9, which makes 3 × 7 + 9 = 30.
        const std::uint32_t t0 = in.U8(), p0 = in.U8(), t1 = in.U8(), p1 = in.U8();
        const float theta = Angle(t0 | t1 << 8, 65535, kMatrixThetaLimit);
        const float phi = Angle(p0 | p1 << 8, 65535, kMatrixPhiLimit);
        Direction(theta, phi, Read24(in), m.m[row]);
        m.m[row][3] = 0;
    }
    for (int c = 0; c < 3; ++c)
        m.m[3][c] = Read24(in);
    // The last column is not stored; it is always 0, 0, 0, 1.
    m.m[3][3] = 1;
    return m;
}

void MeshPacker::WriteFloatStream(QrnWriter& out, const std::vector<float>& values, float maxError)
{
    float min = values.empty() ? 0.0f : values[0], max = min;
    for (float v : values)
        min = std::min(min, v), max = std::max(max, v);
    unsigned symbol = 32;
    double error = 0;
    if (maxError > 0) {
        // Each size is tried on all values until the largest error is strictly below the bound; if
        // none up to 31 is enough, the loop ends at 32. For 0, 0.5 and 1 with a bound of 0.02, 4
        // bits miss by 0.033 and 5 bits by 0.016, so 5 is taken.
        for (symbol = 4; symbol < 32; ++symbol) {
            error = 0;
            for (float v : values)
                error = std::max(error,
                                 std::fabs(Dequantise(Quantise(v, min, max, symbol), min, max, symbol) - v));
            if (error < maxError) break;
        }
    }
    auto& log = Tolvark::IO::CTQLog::Instance();
    log.Info("[quarn][packer]: Packing float stream with " + std::to_string(values.size()) + " to " +
             std::to_string(symbol) + " bits. Maximum error encountered was " + std::to_string(error) + ". " +
             " Maximum error provided was: " + std::to_string(maxError) + "\r\n");
    log.Debug("[quarn][packer]: Stream has " + std::to_string(values.size()) + " elements quantized to " +
              std::to_string(symbol) + " bits.\r\n");
    BitWriter bits;
    bits.Write(ToBits(min), 32);
    bits.Write(ToBits(max), 32);
    bits.Write(symbol, 8);
    for (float v : values)
        bits.Write(Quantise(v, min, max, symbol), symbol);
    // The byte count includes the header and the padding of the last byte: three values of 5 bits
    // make 72 + 15 = 87 bits, so 11 bytes.
    out.I32(std::int32_t(bits.Bytes().size()));
    out.Bytes(bits.Bytes().data(), bits.Bytes().size());
}

void MeshPacker::WriteNormals(QrnWriter& out, const std::vector<float>& normals)
{
    BitWriter bits;
    for (std::size_t i = 0; i + 2 < normals.size(); i += 3) {
        // Rounding can push z slightly past 1, where asin would return no number.
        const float z = std::clamp(normals[i + 2], -1.0f, 1.0f);
        bits.Write(AngleBits(std::asin(z), kNormalThetaLimit, 255), 8);
        // Only the direction of x and y counts. The normal (0, 0, 1) has none, so atan2 gives 0
        // and the pair is stored as 255, 128.
        bits.Write(AngleBits(std::atan2(normals[i + 1], normals[i]), kNormalPhiLimit, 255), 8);
    }
    out.I32(std::int32_t(bits.Bytes().size()));
    out.Bytes(bits.Bytes().data(), bits.Bytes().size());
}

void MeshPacker::WriteMatrix(QrnWriter& out, const pallomir::gfx::Matrix& m)
{
    for (int row = 0; row < 3; ++row) {
        const float x = m.m[row][0], y = m.m[row][1], z = m.m[row][2];
        const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        // A row of length zero has no direction; elevation 0 avoids the division, and the stored
        // length 0 brings the row back as zeros.
        const float theta = length > 0 ? float(std::asin(std::clamp(z / length, -1.0, 1.0))) : 0.0f;
        const float phi = float(std::atan2(double(y), double(x)));
        const std::uint32_t t = AngleBits(theta, kMatrixThetaLimit, 65535);
        const std::uint32_t p = AngleBits(phi, kMatrixPhiLimit, 65535);
        // The same interleaved byte order that ReadMatrix expects.
        out.U8(std::uint8_t(t)), out.U8(std::uint8_t(p)), out.U8(std::uint8_t(t >> 8)),
            out.U8(std::uint8_t(p >> 8));
        Write24(out, float(length));
    }
    for (int c = 0; c < 3; ++c)
        Write24(out, m.m[3][c]);
}

} // namespace quarn
