/*
 * Paints small 32-bit pictures texel by texel, keeps the built-in shader programs registered for
 * the life of an overlay scene, and compares pictures with golden images.
 */
#include "EffectScene.h"

#include "GfxTestSupport.h"
#include "engine/material/ShaderManager.h"

#include <gtest/gtest.h>

#include <string>

namespace pallomir::test {

Picture Column(std::uint32_t width, std::uint32_t height, std::uint32_t column)
{
    Picture picture{width, height, std::vector<std::uint32_t>(width * height, 0xFF000000u)};
    for (std::uint32_t y = 0; y < height; ++y)
        picture.texels[y * width + column] = 0xFFFFFFFFu;
    return picture;
}

Picture BrightSquare(std::uint32_t size)
{
    Picture picture{size, size, std::vector<std::uint32_t>(size * size, 0xFF303030u)};
    // The bounds scale with the size and exclude the upper end: at 64 the square covers 24 to 39
    // both ways, and the bar columns 8 to 55 in rows 8 to 15.
    for (std::uint32_t y = 3 * size / 8; y < 5 * size / 8; ++y)
        for (std::uint32_t x = 3 * size / 8; x < 5 * size / 8; ++x)
            picture.texels[y * size + x] = 0xFFFFFFFFu;
    for (std::uint32_t y = size / 8; y < size / 4; ++y)
        for (std::uint32_t x = size / 8; x < 7 * size / 8; ++x)
            picture.texels[y * size + x] = 0xFFE02020u;
    return picture;
}

EffectScene::EffectScene(std::uint32_t width, std::uint32_t height, float displayAspect)
    : scene(width, height, displayAspect)
{
    if (scene.Started()) quarn::ShaderManager::Instance().RegisterBuiltIns();
}

EffectScene::~EffectScene()
{
    // The destructor body runs before the scene member is destroyed, so the shader manager is
    // released first.
    quarn::ShaderManager::Release();
}

void ExpectGolden(const char* name, const Picture& picture)
{
    std::string message;
    EXPECT_TRUE(pallomir::gfx::test::MatchesGolden(name, picture.width, picture.height,
                                                   OverlayScene::Rgba(picture), 3, &message))
        << message;
}

} // namespace pallomir::test
