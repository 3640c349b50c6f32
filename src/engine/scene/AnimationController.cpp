/*
 * Evaluates animation keys by linear blending and reads and writes them. Float, vector and matrix
 * controllers share EvaluateKeys, while SampledAnimationController blends whole arrays of vertex
 * values. EvaluateKeys is const but moves m_cursor, the key it ended at, so that the next nearby
 * time is found in a few steps. One controller therefore must not be evaluated by two threads at
 * once.
 */
#include "engine/scene/AnimationController.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/scene/MeshPacker.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <algorithm>
#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

float Lerp(float a, float b, float f)
{
    return a + (b - a) * f;
}

gfx::Vector3 Lerp(const gfx::Vector3& a, const gfx::Vector3& b, float f)
{
    return {Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f)};
}

// Each of the 16 elements is blended on its own, so axes shorten between two rotations: halfway
// between keys 90 degrees apart they have 0.707 of their length.
gfx::Matrix Lerp(const gfx::Matrix& a, const gfx::Matrix& b, float f)
{
    gfx::Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = Lerp(a.m[r][c], b.m[r][c], f);
    return m;
}

} // namespace

// Times outside the keys get the first or last value. Without keys the result is false and out
// keeps what it held.
template <class V> bool AnimationControllerBase<V>::EvaluateKeys(float t, V& out) const
{
    if (m_keys.empty()) return false;
    const std::ptrdiff_t last = std::ptrdiff_t(m_keys.size()) - 1;
    // The key list may have become shorter since the last call, so an old cursor is checked before
    // it is used as an index.
    if (m_cursor < 0 || m_cursor > last) m_cursor = 0;
    if (last == 0 || !(t > m_keys[0].time)) {
        m_cursor = 0;
        out = m_keys[0].value;
        return true;
    }
    if (t >= m_keys[std::size_t(last)].time) {
        m_cursor = last;
        out = m_keys[std::size_t(last)].value;
        return true;
    }
    std::ptrdiff_t k = m_cursor;
    // Walks back to a key not later than t, then forward to the first one not earlier. With keys
    // at 0, 1, 2 and 3, the cursor at 3 and t = 1.5, k goes back to 1 and forward to 2, and the
    // keys at 1 and 2 are blended half and half.
    while (k > 0 && t < m_keys[std::size_t(k)].time)
        --k;
    while (k < last && t > m_keys[std::size_t(k)].time)
        ++k;
    if (k == 0) k = 1;
    m_cursor = k;
    const Key& k0 = m_keys[std::size_t(k - 1)];
    const Key& k1 = m_keys[std::size_t(k)];
    // Keys out of order or at one time give the later key rather than a division by zero.
    if (!(k1.time > k0.time)) {
        out = k1.value;
        return true;
    }
    out = Lerp(k0.value, k1.value, (t - k0.time) / (k1.time - k0.time));
    return true;
}

// The template's body is in this source file, so a controller of another value type needs its own
// line here to link.
template class AnimationControllerBase<float>;
template class AnimationControllerBase<gfx::Vector3>;
template class AnimationControllerBase<gfx::Matrix>;

void AnimationControllerFloat::Read(QrnReader& in)
{
    ClearKeys();
    // A key takes 8 bytes, 4 for the time and 4 for the value; the count is checked against this
    // before room is reserved.
    const std::uint32_t count = in.Count(in.I32(), 8, "float key count");
    m_keys.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The time is read in a statement of its own because the order in which function arguments
        // are evaluated is not fixed.
        const float time = in.Float();
        AddKey(time, in.Float());
    }
}

void AnimationControllerFloat::Write(QrnWriter& out) const
{
    out.I32(std::int32_t(m_keys.size()));
    for (const Key& key : m_keys)
        out.Float(key.time), out.Float(key.value);
}

void AnimationControllerVec::Read(QrnReader& in)
{
    ClearKeys();
    const std::uint32_t count = in.Count(in.I32(), 16, "vector key count");
    m_keys.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const float time = in.Float();
        gfx::Vector3 v;
        v.x = in.Float(), v.y = in.Float(), v.z = in.Float();
        AddKey(time, v);
    }
}

void AnimationControllerVec::Write(QrnWriter& out) const
{
    out.I32(std::int32_t(m_keys.size()));
    for (const Key& key : m_keys)
        out.Float(key.time), out.Float(key.value.x), out.Float(key.value.y), out.Float(key.value.z);
}

void AnimationControllerTM::Read(QrnReader& in, int packingFlags)
{
    ClearKeys();
    // The flag is kept as read, and Write puts it back.
    m_byFlag = in.U8();
    const std::int32_t count = in.I32();
    // Unlike the float and vector controllers, this one must have at least one key.
    if (count < 1)
        throw Tolvark::Data::Exceptions::CTQException(
            "[quarn][AnimationControllerTM]: Number of read keys is " + std::to_string(count) +
            ". Miserable.");
    const bool packed = packingFlags & kPackTransformKeys;
    // An unpacked matrix is 16 floats of 4 bytes.
    const std::size_t matrixBytes = packed ? MeshPacker::kMatrixBytes : 64;
    const std::uint32_t keys = in.Count(count, 4 + matrixBytes, "transformation key count");
    // The record holds all times first and the matrices after them, so the times wait here until
    // their matrices are read.
    std::vector<float> times(keys);
    for (float& time : times)
        time = in.Float();
    m_keys.reserve(keys);
    for (std::uint32_t i = 0; i < keys; ++i) {
        gfx::Matrix m;
        if (packed) {
            m = MeshPacker::ReadMatrix(in);
        } else {
            for (auto& row : m.m)
                for (float& v : row)
                    v = in.Float();
        }
        AddKey(times[i], m);
    }
}

void AnimationControllerTM::Write(QrnWriter& out, int packingFlags) const
{
    out.U8(m_byFlag);
    out.I32(std::int32_t(m_keys.size()));
    for (const Key& key : m_keys)
        out.Float(key.time);
    for (const Key& key : m_keys) {
        // The packing flags are not written by this method, so Read has to be given the same
        // choice to find the matrices.
        if (packingFlags & kPackTransformKeys) {
            MeshPacker::WriteMatrix(out, key.value);
            continue;
        }
        for (const auto& row : key.value.m)
            for (float v : row)
                out.Float(v);
    }
}

// The caller provides room for vertexCount times m_components floats, and each sample must hold at
// least as many. Without samples the output is left as it was.
void SampledAnimationController::Evaluate(float* out, std::uint32_t vertexCount, float t) const
{
    if (m_samples.empty()) return;
    const std::size_t n = std::size_t(vertexCount) * m_components;
    auto copy = [&](const Sample& s) { std::memcpy(out, s.values, n * sizeof(float)); };
    if (m_samples.size() == 1 || !(t > m_samples[0].time)) return copy(m_samples[0]);
    std::size_t i = 0;
    // Searches from the start at each call and keeps no cursor. The first test has ruled out times
    // up to the first sample, so i is at least 1 afterwards and i - 1 is valid.
    while (i < m_samples.size() && m_samples[i].time < t)
        ++i;
    if (i == m_samples.size()) return copy(m_samples.back());
    if (m_samples[i].time == t) return copy(m_samples[i]);
    const Sample& p = m_samples[i - 1];
    const Sample& s = m_samples[i];
    float gap = s.time - p.time;
    if (gap == 0) gap = 0.0001f;
    // With samples at 1 and 3 and t = 1.5, f is 0.25, so values 10 and 20 give 12.5.
    const float f = (t - p.time) / gap;
    for (std::size_t k = 0; k < n; ++k)
        out[k] = p.values[k] + (s.values[k] - p.values[k]) * f;
}

// The index is signed, so a caller may step one before the first sample or past the last and gets
// -1.
float SampledAnimationController::SampleTime(std::ptrdiff_t index) const
{
    if (index < 0 || std::size_t(index) >= m_samples.size()) return -1.0f;
    return m_samples[std::size_t(index)].time;
}

} // namespace quarn
