/*
 * Reads and writes the record of one ribbon and finds points on its path. Read and Write go
 * through the same fields in the same order, so a change to one needs the matching change in the
 * other. PositionAt searches by halves and depends on key times that never decrease; Read enforces
 * this, but code that edits the list through Keys has to keep it. When Read throws, the fields
 * read up to then stay changed.
 */
#include "engine/scene/AnimatedRibbon.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <algorithm>

namespace gfx = pallomir::gfx;
using Tolvark::Data::Exceptions::CTQException;

namespace quarn {

namespace {

// The smallest records, for checking counts against the bytes left.
constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kCameraBytes = 4 + 16 + 4;
// 53 bytes: an empty name still takes its 4-byte length, then come type, colour, position,
// direction, range and the enabled byte.
constexpr std::size_t kLightBytes = 4 + 4 + 16 + 12 + 12 + 4 + 1;

void ReadVector(QrnReader& in, gfx::Vector3& v)
{
    // The comma operator fixes the order of the three reads; as arguments of one function call
    // they could run in any order.
    v.x = in.Float(), v.y = in.Float(), v.z = in.Float();
}

void WriteVector(QrnWriter& out, const gfx::Vector3& v)
{
    out.Float(v.x), out.Float(v.y), out.Float(v.z);
}

} // namespace

void AnimatedRibbon::Read(QrnReader& in)
{
    name = in.String(kMaxName);
    material = in.String(kMaxName);
    width = in.Float();
    const std::uint32_t keys = in.Count(in.U32(), kKeyBytes, "ribbon key count");
    m_keys.resize(keys);
    for (RibbonKey& key : m_keys) {
        key.time = in.Float();
        ReadVector(in, key.position);
    }
    // Equal times pass. The negated comparison also refuses a NaN time, which a plain "less than"
    // test would let through.
    for (std::size_t i = 1; i < m_keys.size(); ++i)
        if (!(m_keys[i].time >= m_keys[i - 1].time))
            throw CTQException("[quarn][ribbon]: Ribbon '" + name + "' has key " + std::to_string(i) +
                               " earlier than the one before it.");
    const std::uint32_t cameras = in.Count(in.U32(), kCameraBytes, "ribbon camera count");
    m_cameras.clear();
    for (std::uint32_t i = 0; i < cameras; ++i) {
        auto camera = std::make_unique<Camera>();
        camera->Read(in, kCameraVersion);
        // A camera joins the list only once it has been read completely.
        m_cameras.push_back(std::move(camera));
    }
    const std::uint32_t lights = in.Count(in.U32(), kLightBytes, "ribbon light count");
    m_lights.assign(lights, Light{});
    for (Light& light : m_lights) {
        light.name = in.String(kMaxName).c_str();
        light.type = in.I32();
        // Values in braces are evaluated from left to right, so the four reads follow the file's
        // order.
        light.diffuse = {in.Float(), in.Float(), in.Float(), in.Float()};
        ReadVector(in, light.position);
        ReadVector(in, light.direction);
        light.range = in.Float();
        light.enabled = in.U8() != 0;
    }
}

void AnimatedRibbon::Write(QrnWriter& out) const
{
    out.String(name);
    out.String(material);
    out.Float(width);
    out.U32(std::uint32_t(m_keys.size()));
    for (const RibbonKey& key : m_keys) {
        out.Float(key.time);
        WriteVector(out, key.position);
    }
    out.U32(std::uint32_t(m_cameras.size()));
    for (const auto& camera : m_cameras)
        camera->Write(out, kCameraVersion);
    out.U32(std::uint32_t(m_lights.size()));
    for (const Light& light : m_lights) {
        out.String(light.name.Str());
        out.I32(light.type);
        out.Float(light.diffuse.r), out.Float(light.diffuse.g), out.Float(light.diffuse.b),
            out.Float(light.diffuse.a);
        WriteVector(out, light.position);
        WriteVector(out, light.direction);
        out.Float(light.range);
        out.U8(light.enabled ? 1 : 0);
    }
}

gfx::Vector3 AnimatedRibbon::PositionAt(float seconds) const
{
    if (m_keys.empty()) return {};
    // Written as a negation so that a NaN time gives the first key. Together with the next test it
    // ensures that the search below finds a key with another one before it.
    if (!(seconds > m_keys.front().time)) return m_keys.front().position;
    if (!(seconds < m_keys.back().time)) return m_keys.back().position;
    // Finds the first key later than the time. With keys at 0, 2 and 4 and a time of 3, b is the
    // key at 4, a the one at 2, and f is 0.5.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), seconds,
                                       [](float t, const RibbonKey& key) { return t < key.time; });
    const RibbonKey& b = *next;
    const RibbonKey& a = *(next - 1);
    const float span = b.time - a.time;
    const float f = span > 0 ? (seconds - a.time) / span : 1.0f;
    return {a.position.x + (b.position.x - a.position.x) * f,
            a.position.y + (b.position.y - a.position.y) * f,
            a.position.z + (b.position.z - a.position.z) * f};
}

} // namespace quarn
