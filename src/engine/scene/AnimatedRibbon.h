#pragma once
// One ribbon of a ribbon file: a path through space given by timed points, the material it
// is drawn with (by name), its width, and the cameras and lights that were made with it.
// The record, all numbers little-endian:
//   name                      string (32-bit length, bytes)
//   material                  string, the name of a material of the file
//   width                     float
//   key count n               unsigned 32-bit, then n keys: time (seconds), x, y, z (floats),
//                             times never decreasing
//   camera count c            unsigned 32-bit, then c camera records as in scene files
//   light count l             unsigned 32-bit, then l lights: name (string), type (int32),
//                             colour r, g, b, a, position x, y, z, direction x, y, z,
//                             range (floats), enabled (byte)
#include "engine/renderqueue/Light.h"
#include "engine/scene/Camera.h"

#include <memory>
#include <string>
#include <vector>

namespace quarn {

class QrnReader;
class QrnWriter;

struct RibbonKey {
    float time = 0;
    pallomir::gfx::Vector3 position;
};

class AnimatedRibbon {
public:
    // The record version the cameras are read with.
    static constexpr int kCameraVersion = 35;
    static constexpr std::uint32_t kMaxName = 1024;

    // Throws CTQException saying what is damaged; nothing is allocated for a count the
    // bytes left cannot hold.
    void Read(QrnReader& in);
    void Write(QrnWriter& out) const;

    // The point of the path at a time: the first key before it, the last after it, linear
    // in between; (0, 0, 0) without keys.
    pallomir::gfx::Vector3 PositionAt(float seconds) const;
    float StartTime() const { return m_keys.empty() ? 0.0f : m_keys.front().time; }
    float EndTime() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

    std::string name;
    std::string material;
    float width = 0.1f;
    std::vector<RibbonKey>& Keys() { return m_keys; }
    const std::vector<RibbonKey>& Keys() const { return m_keys; }
    std::vector<std::unique_ptr<Camera>>& Cameras() { return m_cameras; }
    const std::vector<std::unique_ptr<Camera>>& Cameras() const { return m_cameras; }
    std::vector<Light>& Lights() { return m_lights; }
    const std::vector<Light>& Lights() const { return m_lights; }

private:
    std::vector<RibbonKey> m_keys;
    std::vector<std::unique_ptr<Camera>> m_cameras;
    std::vector<Light> m_lights;
};

} // namespace quarn
