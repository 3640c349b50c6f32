/*
 * Serialises a one-mesh scene into memory, in file order: header, one material, compression flags,
 * cameras, a light, the mesh and an empty clone section. The fixture's fields steer the output:
 * the version decides which optional fields exist, and the compressed flag switches vertex data
 * and matrix keys to their packed forms. The fields are not validated, so a count of zero or an
 * index past the vertices is written as set, and the refusal tests depend on that. The order of
 * the writes is the file layout; moving one shifts everything behind it.
 */
#include "QrnFixture.h"

#include "engine/scene/QrnWriter.h"

#include <algorithm>
#include <cstring>

namespace pallomir::test {

namespace {

// A float stream of the packed encoding: every value quantised to 16 bits.
void PackedFloats(quarn::QrnWriter& out, const std::vector<float>& values)
{
    // The list must not be empty, since its first value seeds the range.
    float min = values[0], max = values[0];
    for (float v : values)
        min = std::min(min, v), max = std::max(max, v);
    // The stream is assembled aside because its byte length has to be written before it.
    std::vector<std::uint8_t> bytes;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    };
    std::uint32_t bits;
    std::memcpy(&bits, &min, 4);
    put32(bits);
    std::memcpy(&bits, &max, 4);
    put32(bits);
    bytes.push_back(16);
    for (float v : values) {
        // The range is mapped to 0 to 65535 with rounding: for positions from 0 to 1, the value 1
        // gives 65535.5, cut to 65535. A constant stream has no range and writes 0, which avoids
        // dividing by zero.
        const auto q = std::uint16_t(max > min ? (v - min) / (max - min) * 65535.0f + 0.5f : 0.0f);
        bytes.push_back(std::uint8_t(q));
        bytes.push_back(std::uint8_t(q >> 8));
    }
    // The length covers the 9 header bytes plus two per value: 27 for nine position floats, 21 for
    // six texture coordinates.
    out.I32(std::int32_t(bytes.size()));
    out.Bytes(bytes.data(), bytes.size());
}

} // namespace

void QrnFixture::WritePlainMaterial(quarn::QrnWriter& out) const
{
    out.String("mat");
    const float colours[4][4] = {
        {0.8f, 0.6f, 0.4f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    for (const auto& c : colours) {
        // Above version 30 a colour is four floats; up to 30 it is one 32-bit value with alpha in
        // the top byte. The first colour then becomes 0xFFCC9966, as 0.8 gives 204, 0.6 gives 153
        // and 0.4 gives 102.
        if (version > 30) {
            for (float v : c)
                out.Float(v);
        } else {
            auto byte = [](float v) { return std::uint32_t(v * 255.0f + 0.5f); };
            out.U32(byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]));
        }
    }
    out.Float(16.0f); // power
    out.Float(1.0f);  // opacity
    out.U8(0), out.U8(0), out.U8(0), out.U8(0);
    out.I32(1), out.I32(5), out.I32(6);
    // Stage 1 only, without layers.
    for (int slot = 0; slot < 7; ++slot) {
        // Every slot writes its presence byte, and an absent slot consists of nothing else.
        out.U8(slot == 1);
        if (slot != 1) continue;
        out.I32(0);
        out.Float(1.0f);
        out.U8(!stageShader.empty());
        // The name is written even when empty; only the flag before it changes.
        out.String(stageShader);
        out.I32(3), out.I32(3), out.I32(3);
    }
}

std::vector<std::uint8_t> QrnFixture::Bytes() const
{
    quarn::QrnWriter out;
    // A 4-byte length and 20 characters put the version byte at offset 24, which the import tests
    // patch directly.
    out.String("QUARN_MODEL_EXPORTER");
    out.U8(std::uint8_t(version));
    // Materials.
    out.I32(1);
    if (version > 26) out.I32(materialType);
    // Type 1 without an effect file falls through to the plain record, which gives the importer an
    // effect material with no effect data to refuse.
    if (version > 26 && materialType == 1 && !effectFile.empty()) {
        out.String("mat");
        out.String(effectFile);
        out.U16(std::uint16_t(effectValues.size()));
        for (const auto& value : effectValues) {
            out.U32(std::uint32_t(value.size()));
            for (std::uint8_t byte : value)
                out.U8(byte);
        }
    } else
        WritePlainMaterial(out);
    out.U8(compressed ? 1 : 0);
    if (version >= 33) out.U8(plainNormals ? 1 : 0);
    const bool packPositions = compressed;
    // Before version 33 there is no normals byte, so normals follow the compressed flag. A
    // compressed version 32 file packs them whatever plainNormals says.
    const bool packNormals = compressed && !(version >= 33 && plainNormals);
    // Scene record.
    out.U32(7);
    out.Float(4.0f);
    out.U16(cameras);
    for (std::uint16_t c = 0; c < cameras; ++c) {
        out.String(c == 0 ? "cam" : "cam" + std::to_string(c));
        out.Float(0.8f), out.Float(1.0f), out.Float(100.0f), out.Float(aspect);
        // The flag is inverted: 0 announces a target, 1 a camera without one.
        out.I32(cameraHasTarget ? 0 : 1);
        // One key: the count, the time 0, then x, y and z.
        out.I32(1), out.Float(0), out.Float(0), out.Float(0), out.Float(cameraZ);
        if (cameraHasTarget) out.I32(1), out.Float(0), out.Float(0), out.Float(0), out.Float(0);
        if (version >= 32) {
            out.I32(std::int32_t(roll.size()));
            for (const auto& [time, value] : roll)
                out.Float(time), out.Float(value);
        }
    }
    out.U16(1);
    out.String("lamp");
    out.I32(1);
    // Alpha comes first, so the first colour is alpha 1, red 1, green 0.5, blue 0.25.
    for (float v : {1.0f, 1.0f, 0.5f, 0.25f, 1.0f, 1.0f, 1.0f, 1.0f})
        out.Float(v);
    out.Float(lightAmbient ? 1.0f : 0.0f);
    for (int i = 0; i < 3; ++i)
        out.Float(lightAmbient);
    for (float v : {1.0f, 2.0f, -3.0f, 0.0f, 0.0f, 1.0f})
        out.Float(v);
    for (int i = 0; i < 7; ++i)
        out.Float(1.0f);
    out.I32(1);
    if (version > 29) out.I32(0);
    out.String(meshName);
    // Version 34 carries only this flag; the parent's name itself follows from version 35 on.
    if (version > 33) out.U8(!parentName.empty());
    if (version > 34) out.String(parentName);
    out.I32(1);
    out.String("mat");
    out.I32(1); // faces
    out.I32(3); // vertices
    out.I32(0x10 | 0x100);
    out.U8(0), out.U8(0);
    out.I32(1); // frames
    out.Float(0.0f);
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    if (packPositions)
        PackedFloats(out, positions);
    else
        for (float v : positions)
            out.Float(v);
    out.U16(0), out.U16(1), out.U16(index2);
    if (packNormals) {
        // (0, 0, -1): theta = -pi/2 (0), phi = 0 (128 is about 0).
        out.I32(6);
        for (int i = 0; i < 3; ++i)
            out.U8(0), out.U8(128);
    } else {
        for (int i = 0; i < 3; ++i)
            out.Float(0), out.Float(0), out.Float(-1);
    }
    const std::vector<float> uvs = {0, 0, 1, 0, 0, 1};
    if (packPositions)
        PackedFloats(out, uvs);
    else
        for (float v : uvs)
            out.Float(v);
    // The mesh's keys: identity matrices at 0 s, 1 s, ...
    out.U8(0);
    // A zero or negative count is written as it is, and the loops below then add no keys.
    out.I32(meshKeys);
    // All key times come before the first matrix.
    for (std::int32_t k = 0; k < meshKeys; ++k)
        out.Float(float(k));
    for (std::int32_t k = 0; k < meshKeys; ++k) {
        if (compressed) {
            // Rows (1,0,0), (0,1,0), (0,0,1): theta 0 is 32767.5, phi 0 likewise; the y row
            // has phi = pi/2, the z row theta = pi/2. Lengths 1.0 (0x3F800000 >> 8).
            const std::uint16_t half = 0x8000;
            const std::uint16_t quarterPhi = 0xC000; // about pi / 2
            const std::uint16_t rows[3][2] = {{half, half}, {half, quarterPhi}, {0xFFFF, half}};
            for (const auto& row : rows) {
                // The low bytes of both angles precede their high bytes, so the y row is written
                // 00 00 80 C0.
                out.U8(std::uint8_t(row[0])), out.U8(std::uint8_t(row[1]));
                out.U8(std::uint8_t(row[0] >> 8)), out.U8(std::uint8_t(row[1] >> 8));
                out.U8(0x00), out.U8(0x80), out.U8(0x3F);
            }
            for (int i = 0; i < 9; ++i)
                out.U8(0);
        } else {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    out.Float(r == c ? 1.0f : r == 3 && c == 0 ? float(k) * meshStepX : 0.0f);
        }
    }
    if (version > 25 && clones) out.I32(0);
    return out.Data();
}

} // namespace pallomir::test
