// The animation on the offscreen device: three overlays feed frames 0 to 2, and ping-pong
// stepping shows their pictures in the order 0, 1, 2, 1, 0, 1; a frame without an input
// draws nothing.
#include "GfxTestSupport.h"
#include "Modifier/CAnimModifier.h"
#include "OverlayScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pallomir::test;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

Picture Flat(std::uint32_t size, std::uint32_t color)
{
    return Picture{size, size, std::vector<std::uint32_t>(size * size, color)};
}

} // namespace

TEST(AnimationGl, PingPongShowsTheFramesInTurn)
{
    OverlayScene scene(32, 20, 1.6f, kBlack);
    ASSERT_TRUE(scene.Started());
    const std::uint32_t colors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    std::vector<std::unique_ptr<CBillBoardModifier>> frames;
    CAnimModifier anim(nullptr);
    for (unsigned i = 0; i < 3; ++i) {
        const std::string name = "frame" + std::to_string(i) + ".png";
        WritePng(name, i == 2 ? Quadrants(8) : Flat(8, colors[i]));
        frames.push_back(std::make_unique<CBillBoardModifier>(nullptr));
        SetParameter(*frames.back(), "Filename", name.c_str());
        anim.SetInput(i, frames.back()->GetOutput(0));
    }
    SetParameter(anim, "Type", "PingPong");
    SetParameter(anim, "End Index", "2");
    // The inputs are drawn only as frames, never on their own.
    std::vector<Tolvark::DemoSys::IEntity*> entities;
    for (auto& frame : frames)
        entities.push_back(frame.get());
    entities.push_back(&anim);
    const int shown[] = {0, 1, 2, 1, 0, 1};
    for (int step = 0; step < 6; ++step) {
        const Picture picture = scene.Frame(entities, step * 100);
        const std::uint32_t expected = shown[step] == 2 ? 0xFFFFFFFFu : colors[shown[step]];
        EXPECT_LE(Distance(picture.At(24, 15), expected), 3)
            << step * 100 << " ms: " << std::hex << picture.At(24, 15);
        if (step == 2) {
            std::string message;
            EXPECT_TRUE(pallomir::gfx::test::MatchesGolden("animation_frame_2", picture.width, picture.height,
                                                           OverlayScene::Rgba(picture), 3, &message))
                << message;
        }
    }
    // Frame 3 has no input: nothing is drawn.
    SetParameter(anim, "Start Index", "3");
    SetParameter(anim, "End Index", "3");
    for (std::uint32_t texel : scene.Frame(entities, 600).texels)
        ASSERT_EQ(texel, kBlack);
}
