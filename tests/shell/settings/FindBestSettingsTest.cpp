/*
 * Checks how FindBestSettings fills the windowed and full-screen halves of DisplaySettings from an
 * enumeration of made-up displays, and how BuildPresentParameters turns the half in use into
 * present parameters. Each test sets up an enumeration, searches it for a preferred size and
 * multisample type, and compares the result with modes known beforehand. The settings point into
 * adapter data that the enumeration owns, so the two are kept together in the fixture.
 */
#include "shell/settings/FindBestSettings.h"
#include "shell/settings/BuildPresentParameters.h"

#include "FakeDisplays.h"

#include <gtest/gtest.h>

using namespace quarn;
using namespace pallomir::test;

namespace {

class FindBestSettingsTest : public ::testing::Test {
protected:
    // Sets the requirements, enumerates the given displays and searches them, in that order. False
    // can mean that the enumeration failed or that no settings fit; the result is left in the
    // fixture's settings.
    bool Find(std::vector<TQDisplayDesc> displays, D3DMULTISAMPLE_TYPE multisample = D3DMULTISAMPLE_NONE,
              int width = 1024, int height = 768)
    {
        PlayerRequirements(enumeration);
        if (enumeration.Enumerate(System(std::move(displays))) != S_OK) return false;
        return FindBestSettings(enumeration, multisample, width, height, settings);
    }

    DisplayEnumeration enumeration;
    DisplaySettings settings;
};

} // namespace

// The preferred size goes to different places in the two halves. A window is 1024 x 768 on a
// desktop that keeps its 1280 x 1024 mode, while full screen needs a display mode of 1024 x 768
// itself.
TEST_F(FindBestSettingsTest, FillsBothHalvesAndEndsFullscreen)
{
    ASSERT_TRUE(Find({StandardDisplay()}));
    EXPECT_FALSE(settings.IsWindowed);

    const D3DAdapterInfo* adapter = enumeration.AdapterInfoList[0].get();
    EXPECT_EQ(settings.pWindowed_AdapterInfo, adapter);
    EXPECT_EQ(settings.pWindowed_DeviceInfo, adapter->DeviceInfoList[0].get());
    ASSERT_NE(settings.pWindowed_DeviceCombo, nullptr);
    EXPECT_TRUE(settings.pWindowed_DeviceCombo->IsWindowed);
    EXPECT_EQ(settings.pWindowed_DeviceCombo->BackBufferFormat, TQFMT_X8R8G8B8);
    EXPECT_EQ(settings.Windowed_DisplayMode, Mode(1280, 1024, 60));
    EXPECT_EQ(settings.Windowed_Width, 1024);
    EXPECT_EQ(settings.Windowed_Height, 768);
    EXPECT_EQ(settings.Windowed_DepthStencilBufferFormat, TQFMT_D24S8);
    EXPECT_EQ(settings.Windowed_MultisampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(settings.Windowed_MultisampleQuality, 0u);
    EXPECT_EQ(settings.Windowed_VertexProcessingType, HARDWARE_VP);
    EXPECT_EQ(settings.Windowed_PresentInterval, settings.pWindowed_DeviceCombo->PresentIntervalList[0]);

    EXPECT_EQ(settings.pFullscreen_AdapterInfo, adapter);
    ASSERT_NE(settings.pFullscreen_DeviceCombo, nullptr);
    EXPECT_FALSE(settings.pFullscreen_DeviceCombo->IsWindowed);
    EXPECT_EQ(settings.pFullscreen_DeviceCombo->BackBufferFormat, TQFMT_X8R8G8B8);
    // The preferred size at the desktop's refresh rate.
    EXPECT_EQ(settings.Fullscreen_DisplayMode, Mode(1024, 768, 60));
    EXPECT_EQ(settings.Fullscreen_DepthStencilBufferFormat, TQFMT_D24S8);
    EXPECT_EQ(settings.Fullscreen_MultisampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(settings.Fullscreen_PresentInterval, D3DPRESENT_INTERVAL_DEFAULT);
}

// The size picks the candidates and the desktop's rate picks among them. For 800 x 600 the display
// has 70 and 75 Hz: a desktop at 70 gives 70, a desktop at 60 matches neither and gives 75.
TEST_F(FindBestSettingsTest, FullscreenModeForThePreferredSize)
{
    struct Case {
        int width, height;
        std::uint32_t desktopRate;
        D3DDISPLAYMODE expected;
    };
    const Case cases[] = {
        {800, 600, 60, Mode(800, 600, 75)},    // several rates: the last one
        {800, 600, 70, Mode(800, 600, 70)},    // unless one is the desktop's
        {1000, 700, 60, Mode(1280, 1024, 60)}, // no such size: the desktop mode
        {1280, 1024, 60, Mode(1280, 1024, 60)},
    };
    for (const Case& c : cases) {
        TQDisplayDesc display = StandardDisplay();
        // Changes the desktop's rate alone; the list of modes stays as it was, so one display
        // serves all the cases.
        display.DesktopMode.RefreshRate = c.desktopRate;
        DisplayEnumeration e;
        PlayerRequirements(e);
        ASSERT_EQ(e.Enumerate(System({display})), S_OK);
        DisplaySettings s;
        ASSERT_TRUE(FindBestSettings(e, D3DMULTISAMPLE_NONE, c.width, c.height, s));
        EXPECT_EQ(s.Fullscreen_DisplayMode, c.expected) << c.width << "x" << c.height << "@" << c.desktopRate;
        // The window keeps the preferred width even where full screen falls back: for 1000 x 700
        // it is 1000, though the full-screen mode is 1280 x 1024.
        EXPECT_EQ(s.Windowed_Width, c.width);
    }
}

// A multisample type that the display system lacks makes the search fail instead of falling back
// to none.
TEST_F(FindBestSettingsTest, PreferredMultisamplingMustBeSupported)
{
    ASSERT_TRUE(Find({StandardDisplay()}, D3DMULTISAMPLE_4_SAMPLES));
    EXPECT_EQ(settings.Windowed_MultisampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(settings.Windowed_MultisampleQuality, 0u);
    // The full-screen half starts without multisampling.
    EXPECT_EQ(settings.Fullscreen_MultisampleType, D3DMULTISAMPLE_NONE);

    DisplayEnumeration e;
    ASSERT_EQ(e.Enumerate(System({StandardDisplay()}, 4)), S_OK);
    DisplaySettings s;
    // The system offers at most 4 samples, so a wish for 8 cannot be met.
    EXPECT_FALSE(FindBestSettings(e, D3DMULTISAMPLE_8_SAMPLES, 1024, 768, s));
    // Nothing has been enumerated here, so there is no adapter to choose from.
    EXPECT_FALSE(FindBestSettings(DisplayEnumeration(), D3DMULTISAMPLE_NONE, 1024, 768, s));
}

TEST_F(FindBestSettingsTest, WindowedChoiceFollowsTheFirstAdaptersDesktop)
{
    // The first display runs a 16-bit desktop, which no 8-bit windowed combo fits; the
    // second display runs a 32-bit desktop, but the windowed choice looks for adapter 0's format.
    TQDisplayDesc sixteen = Display("Old", Mode(1024, 768, 60, TQFMT_R5G6B5),
                                    {Mode(1024, 768, 60, TQFMT_R5G6B5), Mode(1024, 768, 60)});
    // The whole search fails, although both displays list 32-bit modes that full screen could use:
    // without a windowed half there is no result.
    EXPECT_FALSE(Find({sixteen, StandardDisplay()}));
}

// The same settings are turned into parameters first for full screen and then for a window, with
// IsWindowed choosing the half that is read.
TEST_F(FindBestSettingsTest, PresentParametersFromTheHalfInUse)
{
    ASSERT_TRUE(Find({StandardDisplay()}));
    auto* window = reinterpret_cast<SDL_Window*>(&settings); // any distinct pointer will do
    // Differs from the default interval that the search leaves in this half, so the check below
    // shows that the value is carried over.
    settings.Fullscreen_PresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    D3DPresentParameters full = BuildPresentParameters(settings, window);
    EXPECT_EQ(full.BackBufferWidth, 1024u);
    EXPECT_EQ(full.BackBufferHeight, 768u);
    EXPECT_EQ(full.BackBufferFormat, TQFMT_X8R8G8B8);
    EXPECT_EQ(full.BackBufferCount, 0u);
    EXPECT_EQ(full.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(full.hDeviceWindow, window);
    EXPECT_FALSE(full.Windowed);
    EXPECT_TRUE(full.EnableAutoDepthStencil);
    EXPECT_EQ(full.AutoDepthStencilFormat, TQFMT_D24S8);
    EXPECT_EQ(full.Flags, 0u);
    EXPECT_EQ(full.FullScreen_RefreshRateInHz, 60u);
    EXPECT_EQ(full.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);

    settings.IsWindowed = true;
    // 640 x 400 is not a mode of the display, so these numbers can reach the back buffer only from
    // the windowed size.
    settings.Windowed_Width = 640;
    settings.Windowed_Height = 400;
    D3DPresentParameters windowed = BuildPresentParameters(settings, window);
    EXPECT_EQ(windowed.BackBufferWidth, 640u);
    EXPECT_EQ(windowed.BackBufferHeight, 400u);
    EXPECT_EQ(windowed.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_TRUE(windowed.Windowed);
    // A window runs at the desktop's rate, so the 60 Hz of the full-screen half must not show up
    // here.
    EXPECT_EQ(windowed.FullScreen_RefreshRateInHz, 0u);

    // Either a type or a quality other than zero is enough to change the swap effect from COPY to
    // DISCARD; each pair sets just one of them.
    const std::pair<D3DMULTISAMPLE_TYPE, std::uint32_t> multisampled[] = {{D3DMULTISAMPLE_2_SAMPLES, 0},
                                                                          {D3DMULTISAMPLE_NONE, 1}};
    for (const auto& [type, quality] : multisampled) {
        settings.Windowed_MultisampleType = type;
        settings.Windowed_MultisampleQuality = quality;
        D3DPresentParameters pp = BuildPresentParameters(settings, window);
        EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_EQ(pp.MultiSampleType, type);
        EXPECT_EQ(pp.MultiSampleQuality, quality);
    }
}
