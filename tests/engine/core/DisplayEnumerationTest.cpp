/*
 * Feeds DisplayEnumeration hand-built display systems and checks the tree it leaves behind:
 * adapters with their mode lists, the devices under them, and the combos of formats, sample types
 * and present intervals under those. The requirement fields are set before Enumerate is called,
 * and the results are read from AdapterInfoList afterwards. Most tests start from OneDisplay and
 * change one thing about it, so the expected lists do not depend on the screens of the machine
 * running them.
 */
#include "engine/core/DisplayEnumeration.h"

#include <gtest/gtest.h>

using namespace quarn;

namespace {

// The default format is 32-bit, so a test names a format just where it wants a 16-bit mode.
D3DDISPLAYMODE Mode(std::uint32_t w, std::uint32_t h, std::uint32_t hz, D3DFORMAT f = TQFMT_X8R8G8B8)
{
    D3DDISPLAYMODE mode;
    mode.Width = w;
    mode.Height = h;
    mode.RefreshRate = hz;
    mode.Format = f;
    return mode;
}

// The modes are out of order and include one duplicate (800x600 at 60 Hz), one small mode, one
// with refresh rate 0 and one 16-bit mode. A single enumeration therefore shows sorting, merging
// and filtering at once.
TQDisplaySystem OneDisplay(std::uint32_t maxSamples = 4)
{
    TQDisplaySystem system;
    system.RendererName = "llvmpipe (LLVM 15.0.6, 256 bits)";
    system.MaxSamples = maxSamples;
    TQDisplayDesc display;
    display.Name = "Screen 0";
    display.DesktopMode = Mode(1280, 1024, 60);
    display.Modes = {Mode(1280, 1024, 60),
                     Mode(800, 600, 75),
                     Mode(800, 600, 60),
                     Mode(300, 200, 60),
                     Mode(640, 480, 0),
                     Mode(800, 600, 60),
                     Mode(1024, 768, 60, TQFMT_R5G6B5)};
    system.Displays.push_back(display);
    return system;
}

// The requirements the player starts with.
void PlayerRequirements(DisplayEnumeration& e)
{
    // Eight bits a channel rules out R5G6B5, whose channels have 5, 6 and 5 bits.
    e.AppMinColorChannelBits = 8;
    e.AppMinAlphaChannelBits = 0;
    e.AppUsesDepthBuffer = true;
    // TQFMT_D24S8, with 24 depth bits and 8 stencil bits, meets this minimum and the stencil one
    // below.
    e.AppMinDepthBits = 15;
    e.AppMinStencilBits = 8;
}

} // namespace

TEST(DisplayEnumerationTest, KeepsQualifyingModesSortedAndOnce)
{
    DisplayEnumeration e;
    PlayerRequirements(e);
    ASSERT_EQ(e.Enumerate(OneDisplay()), S_OK);
    ASSERT_EQ(e.AdapterInfoList.size(), 1u);
    const D3DAdapterInfo& adapter = *e.AdapterInfoList[0];
    EXPECT_EQ(adapter.AdapterIdentifier.Description, "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(adapter.AdapterIdentifier.DeviceName, "Screen 0");
    // Seven modes go in and four come out: 300x200 and the 16-bit mode are filtered out, and the
    // second 800x600 at 60 Hz is merged with the first. At equal size the lower refresh rate comes
    // first, and a rate of 0 does not disqualify a mode.
    const std::vector<D3DDISPLAYMODE> expected = {Mode(640, 480, 0), Mode(800, 600, 60), Mode(800, 600, 75),
                                                  Mode(1280, 1024, 60)};
    EXPECT_EQ(adapter.DisplayModeList, expected);
    D3DDISPLAYMODE desktop;
    ASSERT_TRUE(e.GetAdapterDisplayMode(0, desktop));
    EXPECT_EQ(desktop, Mode(1280, 1024, 60));
    // With one adapter, index 1 is just past the end and must be refused.
    EXPECT_FALSE(e.GetAdapterDisplayMode(1, desktop));
}

TEST(DisplayEnumerationTest, SixteenBitModesCountUnderTheDefaultRequirements)
{
    DisplayEnumeration e;
    // The requirement fields keep their defaults here, which let the 5-6-5 mode through that the
    // player's requirements reject.
    ASSERT_EQ(e.Enumerate(OneDisplay()), S_OK);
    const auto& modes = e.AdapterInfoList[0]->DisplayModeList;
    EXPECT_NE(std::find(modes.begin(), modes.end(), Mode(1024, 768, 60, TQFMT_R5G6B5)), modes.end());
    // Without a depth buffer the combos carry no depth formats.
    for (const auto& combo : e.AdapterInfoList[0]->DeviceInfoList[0]->DeviceComboList) {
        EXPECT_TRUE(combo->DepthStencilFormatList.empty());
    }
}

TEST(DisplayEnumerationTest, BuildsOneHardwareDeviceWithFullscreenAndWindowedCombos)
{
    DisplayEnumeration e;
    PlayerRequirements(e);
    ASSERT_EQ(e.Enumerate(OneDisplay()), S_OK);
    const auto& devices = e.AdapterInfoList[0]->DeviceInfoList;
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->DevType, D3DDEVTYPE_HAL);
    const auto& combos = devices[0]->DeviceComboList;
    // Two back buffer formats times fullscreen and windowed make four combos. The assertion also
    // keeps the loop below within the expected array, whose order is part of the check.
    ASSERT_EQ(combos.size(), 4u);
    const std::pair<D3DFORMAT, bool> expected[] = {
        {TQFMT_A8R8G8B8, false}, {TQFMT_A8R8G8B8, true}, {TQFMT_X8R8G8B8, false}, {TQFMT_X8R8G8B8, true}};
    for (std::size_t i = 0; i < combos.size(); ++i) {
        const D3DDeviceCombo& combo = *combos[i];
        EXPECT_EQ(combo.AdapterFormat, TQFMT_X8R8G8B8);
        EXPECT_EQ(combo.BackBufferFormat, expected[i].first) << i;
        EXPECT_EQ(combo.IsWindowed, expected[i].second) << i;
        EXPECT_EQ(combo.DepthStencilFormatList, std::vector<D3DFORMAT>{TQFMT_D24S8});
        EXPECT_EQ(combo.VertexProcessingTypeList, std::vector<VertexProcessingType>{HARDWARE_VP});
        EXPECT_TRUE(combo.DSMSConflictList.empty());
    }
    // Combo 0 is fullscreen and offers all six intervals; combo 1 is windowed and stops at
    // IMMEDIATE, without the waits of two to four refreshes.
    EXPECT_EQ(combos[0]->PresentIntervalList,
              (std::vector<std::uint32_t>{D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                                          D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_TWO,
                                          D3DPRESENT_INTERVAL_THREE, D3DPRESENT_INTERVAL_FOUR}));
    EXPECT_EQ(combos[1]->PresentIntervalList,
              (std::vector<std::uint32_t>{D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                                          D3DPRESENT_INTERVAL_IMMEDIATE}));
}

TEST(DisplayEnumerationTest, MultisampleTypesFollowTheRendererLimit)
{
    // The two leading types appear whatever the limit. A limit of 4 adds 2 and 4 samples, while 32
    // still ends at 16 samples.
    const std::pair<std::uint32_t, std::vector<D3DMULTISAMPLE_TYPE>> cases[] = {
        {1, {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE}},
        {4,
         {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE, D3DMULTISAMPLE_2_SAMPLES,
          D3DMULTISAMPLE_4_SAMPLES}},
        {32,
         {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
          D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_16_SAMPLES}},
    };
    for (const auto& [maxSamples, types] : cases) {
        DisplayEnumeration e;
        ASSERT_EQ(e.Enumerate(OneDisplay(maxSamples)), S_OK);
        const D3DDeviceCombo& combo = *e.AdapterInfoList[0]->DeviceInfoList[0]->DeviceComboList[0];
        EXPECT_EQ(combo.MultiSampleTypeList, types) << maxSamples;
        EXPECT_EQ(combo.MultiSampleQualityList.size(), types.size());
        EXPECT_EQ(combo.QualityLevels(types.back()), 1u);
        // Three samples are in none of the lists, so the lookup must answer 0 levels instead of
        // those of a neighbouring type.
        EXPECT_EQ(combo.QualityLevels(static_cast<D3DMULTISAMPLE_TYPE>(3)), 0u);
    }
}

TEST(DisplayEnumerationTest, AdaptersThatCannotMeetTheRequirementsAreDropped)
{
    TQDisplaySystem system = OneDisplay();
    TQDisplayDesc small;
    small.Name = "Tiny";
    small.DesktopMode = Mode(1024, 768, 60, TQFMT_R5G6B5);
    small.Modes = {Mode(1024, 768, 60, TQFMT_R5G6B5)};
    // The 16-bit display goes in front, so the adapter that gets dropped is ordinal 0.
    system.Displays.insert(system.Displays.begin(), small);

    DisplayEnumeration e;
    PlayerRequirements(e);
    ASSERT_EQ(e.Enumerate(system), S_OK);
    ASSERT_EQ(e.AdapterInfoList.size(), 1u);
    // The surviving adapter keeps its position in the system's display list, not its index in
    // AdapterInfoList, which is 0.
    EXPECT_EQ(e.AdapterInfoList[0]->AdapterOrdinal, 1);

    DisplayEnumeration impossible;
    impossible.AppUsesDepthBuffer = true;
    // A 16-bit stencil is more than either adapter can offer, so the call fails and the list stays
    // empty.
    impossible.AppMinStencilBits = 16;
    EXPECT_EQ(impossible.Enumerate(system), E_FAIL);
    EXPECT_TRUE(impossible.AdapterInfoList.empty());
    EXPECT_EQ(DisplayEnumeration().Enumerate(TQDisplaySystem()), E_FAIL);
}

TEST(DisplayEnumerationTest, WindowedCombosNeedTheDesktopFormat)
{
    TQDisplaySystem system = OneDisplay();
    // The desktop becomes 16-bit while most listed modes stay 32-bit, so a windowed combo built
    // from a listed format would be noticed.
    system.Displays[0].DesktopMode = Mode(1024, 768, 60, TQFMT_R5G6B5);
    DisplayEnumeration e;
    ASSERT_EQ(e.Enumerate(system), S_OK);
    for (const auto& combo : e.AdapterInfoList[0]->DeviceInfoList[0]->DeviceComboList) {
        if (combo->IsWindowed) {
            EXPECT_EQ(combo->AdapterFormat, TQFMT_R5G6B5);
        }
    }
    // Without this check the loop above would also pass if there were no windowed combo at all.
    EXPECT_TRUE(e.AdapterInfoList[0]->DeviceInfoList[0]->HasWindowedCombo());
}

TEST(DisplayEnumerationTest, SwapIntervalsOfPresentIntervals)
{
    // DEFAULT gives the same swap interval as ONE, and IMMEDIATE gives 0, which means no waiting.
    const std::pair<std::uint32_t, int> cases[] = {
        {D3DPRESENT_INTERVAL_DEFAULT, 1}, {D3DPRESENT_INTERVAL_ONE, 1},  {D3DPRESENT_INTERVAL_TWO, 2},
        {D3DPRESENT_INTERVAL_THREE, 3},   {D3DPRESENT_INTERVAL_FOUR, 4}, {D3DPRESENT_INTERVAL_IMMEDIATE, 0},
    };
    for (const auto& [interval, swap] : cases)
        EXPECT_EQ(TQSwapIntervalFromPresentInterval(interval), swap);
}
