#pragma once
// An offscreen engine for overlay tests: a Core with a texture manager, image files made in
// the test's own directory, parameters set as the editor sets them, one frame drawn and
// read back.
#include "DemoSys/IEntity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pallomir::test {

// A picture as 32-bit ARGB texels, rows top first.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> texels;
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return texels[y * width + x]; }
};

// Four flat quadrants: red top left, green top right, blue bottom left, white bottom right.
Picture Quadrants(std::uint32_t size);
// Writes a PNG file (with alpha) into the current directory.
void WritePng(const std::string& name, const Picture& picture);

class OverlayScene {
public:
    // Starts the engine with an A8R8G8B8 back buffer. The display aspect decides the
    // letterbox: 1.6 fills the back buffer.
    OverlayScene(std::uint32_t width, std::uint32_t height, float displayAspect = 1.6f,
                 std::uint32_t clearColor = 0xFF000000u);
    ~OverlayScene();
    OverlayScene(const OverlayScene&) = delete;
    OverlayScene& operator=(const OverlayScene&) = delete;

    bool Started() const { return m_bStarted; }
    // One frame: begin with a clear, update the entities in order at the time, end, read back.
    Picture Frame(const std::vector<Tolvark::DemoSys::IEntity*>& entities, int timeMs = 0);
    // The same picture as RGBA bytes for the golden comparison.
    static std::vector<std::uint8_t> Rgba(const Picture& picture);

private:
    std::uint32_t m_uWidth, m_uHeight;
    bool m_bStarted = false;
};

// Sets a parameter from its text and tells the entity, as "setparam" does.
void SetParameter(Tolvark::DemoSys::IEntity& entity, const char* name, const char* value);

// Per-channel distance of two ARGB colours.
int Distance(std::uint32_t a, std::uint32_t b);

} // namespace pallomir::test
