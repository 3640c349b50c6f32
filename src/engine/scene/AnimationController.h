#pragma once
// Key-framed controllers of the scene file: floats, vectors and 4×4 matrices at times in
// seconds, interpolated element by element between the two keys around the time. Keys stay
// in the order read; a cursor remembers the key of the last evaluation, so evaluating at
// steadily moving times costs a constant amount a call.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace quarn {

class QrnReader;
class QrnWriter;

// Packing flag: transformation keys stored as 30-byte packed matrices.
inline constexpr int kPackTransformKeys = 0x2;

template <class V> class AnimationControllerBase {
public:
    struct Key {
        float time;
        V value;
    };

    virtual ~AnimationControllerBase() = default;

    std::size_t KeyCount() const { return m_keys.size(); }
    void ClearKeys() { m_keys.clear(), m_cursor = -1; }
    void AddKey(float time, const V& value) { m_keys.push_back({time, value}); }
    const std::vector<Key>& Keys() const { return m_keys; }

protected:
    // The value at t from the keys; false without keys.
    bool EvaluateKeys(float t, V& out) const;

    std::vector<Key> m_keys;
    mutable std::ptrdiff_t m_cursor = -1;
};

class AnimationControllerFloat : public AnimationControllerBase<float> {
public:
    // False for t < 0 or without keys, the output untouched.
    bool Evaluate(float t, float& out) const { return t >= 0 && EvaluateKeys(t, out); }
    void Read(QrnReader& in);
    void Write(QrnWriter& out) const;
};

class AnimationControllerVec : public AnimationControllerBase<pallomir::gfx::Vector3> {
public:
    bool Evaluate(float t, pallomir::gfx::Vector3& out) const { return t >= 0 && EvaluateKeys(t, out); }
    void Read(QrnReader& in);
    void Write(QrnWriter& out) const;
};

class AnimationControllerTM : public AnimationControllerBase<pallomir::gfx::Matrix> {
public:
    // A negative time gives the first key.
    bool Evaluate(float t, pallomir::gfx::Matrix& out) const { return EvaluateKeys(t, out); }
    // Fewer than one key throws "[quarn][AnimationControllerTM]: Number of read keys is %d.
    // Miserable.".
    void Read(QrnReader& in, int packingFlags);
    void Write(QrnWriter& out, int packingFlags) const;
    std::uint8_t GetFlag() const { return m_byFlag; }
    void SetFlag(std::uint8_t flag) { m_byFlag = flag; }

private:
    std::uint8_t m_byFlag = 0;
};

// Samples of a vertex array over time (positions, normals, texture coordinates...): each
// sample points at the array of one frame of a sub-mesh, which owns it.
class SampledAnimationController {
public:
    struct Sample {
        float time;
        const float* values;
    };

    // components: floats a vertex (3 or 2).
    explicit SampledAnimationController(unsigned components) : m_components(components) {}
    virtual ~SampledAnimationController() = default;

    virtual void AddSample(const Sample& sample) { m_samples.push_back(sample); }
    // Writes vertexCount values at time t; nothing without samples.
    virtual void Evaluate(float* out, std::uint32_t vertexCount, float t) const;
    // The time of a sample, or -1 outside the samples.
    virtual float SampleTime(std::ptrdiff_t index) const;
    std::size_t SampleCount() const { return m_samples.size(); }
    unsigned Components() const { return m_components; }

private:
    unsigned m_components;
    std::vector<Sample> m_samples;
};

} // namespace quarn
