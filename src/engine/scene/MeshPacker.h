#pragma once
// The packed encodings of scene files: float streams quantised to S bits a value, normals
// as two 8-bit angles and matrices in 30 bytes (two 16-bit angles and a 24-bit length per
// axis row, a 24-bit translation). Bits run least significant first, byte after byte.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace quarn {

class QrnReader;
class QrnWriter;

class MeshPacker {
public:
    static constexpr float kNormalThetaLimit = 1.5707963705062866f; // pi / 2 in single precision
    static constexpr float kNormalPhiLimit = 3.1415927410125732f;
    static constexpr float kMatrixThetaLimit = 1.5707999467849731f;
    static constexpr float kMatrixPhiLimit = 3.1415998935699463f;
    static constexpr std::size_t kMatrixBytes = 30;

    // count values of a packed float stream (byte count, minimum, maximum, symbol size S,
    // then S bits a value). A stream too short for count values, or with S outside 1 to
    // 32, throws.
    static std::vector<float> ReadFloatStream(QrnReader& in, std::uint32_t count);
    static std::vector<float> ReadNormals(QrnReader& in, std::uint32_t count);
    static pallomir::gfx::Matrix ReadMatrix(QrnReader& in);

    // Picks the smallest symbol size from 4 bits on whose largest error is below maxError
    // (0: 32 bits) and writes the stream.
    static void WriteFloatStream(QrnWriter& out, const std::vector<float>& values, float maxError);
    static void WriteNormals(QrnWriter& out, const std::vector<float>& normals);
    static void WriteMatrix(QrnWriter& out, const pallomir::gfx::Matrix& m);

    // The decoded value of angle bits: (q / m × 2 − 1) × limit.
    static float Angle(std::uint32_t q, std::uint32_t max, float limit);
};

} // namespace quarn
