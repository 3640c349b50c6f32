// The loading screen without a loader picture: the progress bar alone, growing with the ratio.
#include "engine/core/Core.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Overlay.h"
#include "shell/CTQOverlayLoadingScreen.h"
#include "support/OffscreenParameters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 200, kHeight = 125;

class LoadingScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const quarn::D3DPresentParameters parameters = pallomir::test::OffscreenParameters(kWidth, kHeight);
        core.SetAspectRatio(1.6f);
        ASSERT_EQ(core.TQInit(nullptr, parameters), quarn::S_OK);
        core.SetClearColor(0xFF000000u);
        quarn::TextureManager::Instance();
    }
    void TearDown() override
    {
        quarn::TextureManager::Release();
        core.TQShutdown();
    }
    // Red, green and blue of the presented pixel.
    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y)
    {
        std::vector<std::uint8_t> bgra;
        core.TQReadBackBuffer(pallomir::gfx::ReadbackFormat::Bgra, bgra);
        const std::uint8_t* p = &bgra[(y * kWidth + x) * 4];
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }

    quarn::Core& core = quarn::Core::Instance();
};

TEST_F(LoadingScreen, TheBarGrowsWithTheRatioOverTheClearedScreen)
{
    CTQOverlayLoadingScreen screen;
    screen.Begin(10);
    // The executable holds no loader picture here: only the bar is drawn.
    EXPECT_EQ(screen.GetPicture(), nullptr);
    ASSERT_NE(screen.GetBar(), nullptr);
    // The bar starts at 0.073 of the width and lies between 0.901 and 0.944 of the height;
    // it is white at alpha 0.738 (188 of 255) over black.
    const std::uint32_t barGrey = 0xBCBCBC, black = 0;
    const struct {
        float ratio;
        std::uint32_t x, expected;
    } steps[] = {{0.0f, 20, black},    {0.5f, 20, barGrey},  {0.5f, 90, barGrey}, {0.5f, 110, black},
                 {1.0f, 110, barGrey}, {1.0f, 180, barGrey}, {1.0f, 190, black},  {7.0f, 190, black}};
    for (const auto& step : steps) {
        screen.Draw(step.ratio);
        EXPECT_EQ(Pixel(step.x, 115), step.expected) << "ratio " << step.ratio << " at x " << step.x;
        EXPECT_EQ(Pixel(step.x, 105), black) << "above the bar";
        EXPECT_FALSE(core.IsInScene());
    }
    EXPECT_FLOAT_EQ(screen.GetBar()->GetXScale(), CTQOverlayLoadingScreen::kFullBar);
    screen.End();
    EXPECT_EQ(screen.GetBar(), nullptr);
    // Drawing after the end does nothing.
    screen.Draw(0.5f);
    EXPECT_FALSE(core.IsInScene());
}

} // namespace
