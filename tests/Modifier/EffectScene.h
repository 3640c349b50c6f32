#pragma once
// An offscreen engine for the post-processing effects: the overlay scene plus the shader
// manager with its built-in programs, and the pictures the effects work on.
#include "OverlayScene.h"

#include <cstdint>

namespace pallomir::test {

// Black with one white column, one texel wide, at x = column.
Picture Column(std::uint32_t width, std::uint32_t height, std::uint32_t column);
// Dark grey with a bright square in the middle (a quarter of each side) and a red bar.
Picture BrightSquare(std::uint32_t size);

class EffectScene {
public:
    EffectScene(std::uint32_t width, std::uint32_t height, float displayAspect = 1.6f);
    ~EffectScene();

    bool Started() const { return scene.Started(); }
    Picture Frame(const std::vector<Tolvark::DemoSys::IEntity*>& entities, int timeMs = 0)
    {
        return scene.Frame(entities, timeMs);
    }

    OverlayScene scene;
};

// Compares with tests/golden/<name>.png (3 per channel).
void ExpectGolden(const char* name, const Picture& picture);

} // namespace pallomir::test
