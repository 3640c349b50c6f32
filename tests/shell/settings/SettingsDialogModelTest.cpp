/*
 * Checks the settings dialog's logic without opening a window: which choices the lists offer,
 * which one is selected, and what each choice writes to the settings. A test enumerates made-up
 * displays, finds the best settings, builds a SettingsDialogModel from both and then acts on it as
 * the dialog's controls would. Choosing an adapter, a resolution or windowed mode refills the
 * lists that depend on it, so the tests read the lists again after each such step.
 */
#include "shell/settings/SettingsDialogModel.h"
#include "shell/settings/FindBestSettings.h"
#include "shell/settings/SettingsTexts.h"

#include "FakeDisplays.h"

#include <gtest/gtest.h>

using namespace quarn;
using namespace pallomir::test;

namespace {

std::vector<std::string> Texts(const SettingsList& list)
{
    std::vector<std::string> texts;
    for (const SettingsChoice& choice : list.items)
        texts.push_back(choice.text);
    return texts;
}

std::string Selected(const SettingsList& list)
{
    const SettingsChoice* choice = list.Current();
    return choice ? choice->text : "<none>";
}

// Looks entries up by their text, so tests need not know positions that change when a list is
// refilled. A text that is not on offer gives -1.
int IndexOf(const SettingsList& list, const std::string& text)
{
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (list.items[i].text == text) return static_cast<int>(i);
    }
    return -1;
}

// Start-up's path: the best settings, then the half the command line asks for.
class SettingsDialogModelTest : public ::testing::Test {
protected:
    // FindBestSettings ends in full screen, so the windowed flag must be set after it. The aspect
    // ratio is also set here, so a test that wants another one must change it after this call and
    // before it builds the model.
    void Prepare(std::vector<TQDisplayDesc> displays, bool windowed, int width = 1024, int height = 768)
    {
        PlayerRequirements(enumeration);
        ASSERT_EQ(enumeration.Enumerate(System(std::move(displays))), S_OK);
        ASSERT_TRUE(FindBestSettings(enumeration, D3DMULTISAMPLE_NONE, width, height, settings));
        settings.IsWindowed = windowed;
        settings.AspectRatio = 16.0f / 10.0f;
    }

    // Owns the adapter, device and combo data that the settings point to, so it has to live as
    // long as they do.
    DisplayEnumeration enumeration;
    DisplaySettings settings;
};

} // namespace

TEST(SettingsTextsTest, NamesOfIntervalsSamplesRatesAndSizes)
{
    // The intervals are single bits, not counts: 4 means every third retrace and 8 every fourth. 3
    // has two bits set and so names no interval.
    const std::pair<std::uint32_t, const char*> intervals[] = {
        {0, "Default"},
        {1, "At Vertical Retrace"},
        {2, "Every 2 VRetraces"},
        {4, "Every 3 VRetraces"},
        {8, "Every 4 VRetraces"},
        {0x80000000u, "Immediate"},
        {3, "Unknown PresentInterval"},
    };
    for (const auto& [value, text] : intervals)
        EXPECT_EQ(TQPresentIntervalText(value), text);
    // From 2 to 16 the value is the number of samples; 0 and 1 have names of their own, and 17 is
    // past the end.
    const std::pair<std::uint32_t, const char*> samples[] = {
        {0, "None"},      {1, "Nonmaskable"}, {2, "2 samples"},
        {3, "3 samples"}, {16, "16 samples"}, {17, "Unknown Multisample Type"},
    };
    for (const auto& [value, text] : samples)
        EXPECT_EQ(TQMultisampleTypeText(value), text);
    EXPECT_EQ(TQRefreshRateText(0), "Default Rate");
    EXPECT_EQ(TQRefreshRateText(75), "75 Hz");
    EXPECT_EQ(TQResolutionText(1024, 768), "1024 x 768");
}

TEST_F(SettingsDialogModelTest, WindowedStartShowsTheDesktopRateGreyedOut)
{
    Prepare({StandardDisplay()}, true);
    SettingsDialogModel model(enumeration, settings);
    EXPECT_EQ(Texts(model.Adapters()), std::vector<std::string>{"Test renderer"});
    EXPECT_EQ(model.Adapters().selected, 0);
    EXPECT_TRUE(model.WindowedEnabled());
    EXPECT_TRUE(model.FullscreenEnabled());
    EXPECT_TRUE(model.WindowedChecked());
    // The display's eight modes give four entries, because modes that differ only in their rate
    // share one.
    EXPECT_EQ(Texts(model.Resolutions()),
              (std::vector<std::string>{"640 x 480", "800 x 600", "1024 x 768", "1280 x 1024"}));
    EXPECT_EQ(Selected(model.Resolutions()), "1024 x 768");
    // The entry's data packs the size into one number, height in the upper 16 bits and width in
    // the lower: 768 * 65536 + 1024 = 50332672.
    EXPECT_EQ(model.Resolutions().items[2].data, 768 * 65536 + 1024);
    EXPECT_EQ(Texts(model.RefreshRates()), std::vector<std::string>{"60 Hz"});
    EXPECT_FALSE(model.RefreshRates().enabled);
    // "Nonmaskable" is never offered.
    EXPECT_EQ(Texts(model.MultisampleTypes()), (std::vector<std::string>{"None", "2 samples", "4 samples"}));
    EXPECT_EQ(Texts(model.PresentIntervals()),
              (std::vector<std::string>{"Default", "At Vertical Retrace", "Immediate"}));
    EXPECT_EQ(Selected(model.AspectRatios()), "16:10");
    EXPECT_FALSE(model.LoopDemo());
    EXPECT_TRUE(model.Settings().IsWindowed);
    EXPECT_EQ(model.Settings().Windowed_Width, 1024);
}

TEST_F(SettingsDialogModelTest, FullscreenOffersTheRatesOfTheChosenSize)
{
    Prepare({StandardDisplay()}, true);
    SettingsDialogModel model(enumeration, settings);
    model.ChooseWindowed(false);
    EXPECT_FALSE(model.Settings().IsWindowed);
    EXPECT_TRUE(model.RefreshRates().enabled);
    // These are the rates of 1024 x 768 alone, the size that was selected when the dialog left
    // windowed mode.
    EXPECT_EQ(Texts(model.RefreshRates()), (std::vector<std::string>{"60 Hz", "70 Hz", "85 Hz"}));
    EXPECT_EQ(Selected(model.RefreshRates()), "60 Hz");
    // Full screen has six intervals to offer where a window has three.
    EXPECT_EQ(model.PresentIntervals().items.size(), 6u);
    EXPECT_EQ(Selected(model.PresentIntervals()), "Default");

    model.SelectResolution(IndexOf(model.Resolutions(), "800 x 600"));
    EXPECT_EQ(Texts(model.RefreshRates()), (std::vector<std::string>{"70 Hz", "75 Hz"}));
    model.SelectRefreshRate(IndexOf(model.RefreshRates(), "75 Hz"));
    EXPECT_EQ(model.Settings().Fullscreen_DisplayMode, Mode(800, 600, 75));
    // A size chosen in full screen becomes the window size too, which is why it is still selected
    // after the switch back to a window below.
    EXPECT_EQ(model.Settings().Windowed_Width, 800);
    EXPECT_EQ(model.Settings().Windowed_Height, 600);

    // A rate of 0 is the adapter's default.
    model.SelectResolution(IndexOf(model.Resolutions(), "1280 x 1024"));
    // The display lists the mode of rate 0 last, but the dialog shows the rates in ascending
    // order.
    EXPECT_EQ(Texts(model.RefreshRates()), (std::vector<std::string>{"Default Rate", "60 Hz"}));

    // Back to a window: the desktop's rate, greyed out.
    model.ChooseWindowed(true);
    EXPECT_EQ(Texts(model.RefreshRates()), std::vector<std::string>{"60 Hz"});
    EXPECT_FALSE(model.RefreshRates().enabled);
    EXPECT_EQ(Selected(model.Resolutions()), "1280 x 1024");
}

TEST_F(SettingsDialogModelTest, ChoicesLandInTheSettings)
{
    Prepare({StandardDisplay()}, true);
    SettingsDialogModel model(enumeration, settings);
    model.SelectMultisampleType(IndexOf(model.MultisampleTypes(), "4 samples"));
    EXPECT_EQ(model.Settings().Windowed_MultisampleType, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(model.Settings().Windowed_MultisampleQuality, 0u);
    model.SelectPresentInterval(IndexOf(model.PresentIntervals(), "Immediate"));
    EXPECT_EQ(model.Settings().Windowed_PresentInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    model.SelectAspectRatio(IndexOf(model.AspectRatios(), "16:9"));
    EXPECT_FLOAT_EQ(model.Settings().AspectRatio, 16.0f / 9.0f);
    model.SetLoopDemo(true);
    EXPECT_TRUE(model.LoopDemo());
    // Out-of-range choices change nothing.
    model.SelectResolution(99);
    // -1 is also what IndexOf gives for a missing text, so a misspelt choice shows up as a setting
    // that did not change.
    model.SelectMultisampleType(-1);
    EXPECT_EQ(Selected(model.Resolutions()), "1024 x 768");
    EXPECT_EQ(model.Settings().Windowed_MultisampleType, D3DMULTISAMPLE_4_SAMPLES);
}

TEST_F(SettingsDialogModelTest, AspectRatioNotOfferedBecomesFourToThree)
{
    Prepare({StandardDisplay()}, false);
    // 21:9 is about 2.33 and matches none of the twelve ratios on offer. The model then changes
    // the setting itself, not just the selection shown.
    settings.AspectRatio = 21.0f / 9.0f;
    SettingsDialogModel model(enumeration, settings);
    EXPECT_EQ(Selected(model.AspectRatios()), "4:3");
    EXPECT_FLOAT_EQ(model.Settings().AspectRatio, 4.0f / 3.0f);
    EXPECT_EQ(Texts(model.AspectRatios()),
              (std::vector<std::string>{"4:3", "5:4", "16:9", "16:10", "2:1", "3:2", "3:4", "4:5", "9:16",
                                        "10:16", "1:2", "2:3"}));
}

// The window size is added to the sizes of the display's modes and sorted in with them: 1000 x 700
// lands at index 2, between 800 x 600 and 1024 x 768.
TEST_F(SettingsDialogModelTest, AWindowSizeThatIsNoDisplayModeStaysOnOffer)
{
    Prepare({StandardDisplay()}, true, 1000, 700);
    SettingsDialogModel model(enumeration, settings);
    EXPECT_EQ(Selected(model.Resolutions()), "1000 x 700");
    EXPECT_EQ(model.Settings().Windowed_Width, 1000);
    EXPECT_EQ(Texts(model.Resolutions())[2], "1000 x 700");
}

// The second display has no 1024 x 768, so the selection moves to the first size in its sorted
// list, 1280 x 720, and not to its desktop's 1920 x 1080.
TEST_F(SettingsDialogModelTest, AnotherAdapterBringsItsOwnModes)
{
    TQDisplayDesc second =
        Display("Screen 1", Mode(1920, 1080, 50), {Mode(1920, 1080, 50), Mode(1280, 720, 50)});
    Prepare({StandardDisplay(), second}, false);
    SettingsDialogModel model(enumeration, settings);
    EXPECT_EQ(model.Adapters().items.size(), 2u);
    model.SelectAdapter(1);
    const D3DAdapterInfo* adapter = enumeration.AdapterInfoList[1].get();
    EXPECT_EQ(model.Settings().pFullscreen_AdapterInfo, adapter);
    EXPECT_EQ(model.Settings().pFullscreen_DeviceInfo, adapter->DeviceInfoList[0].get());
    ASSERT_NE(model.Settings().pFullscreen_DeviceCombo, nullptr);
    EXPECT_EQ(model.Settings().pFullscreen_DeviceCombo->AdapterOrdinal, 1);
    EXPECT_EQ(Texts(model.Resolutions()), (std::vector<std::string>{"1280 x 720", "1920 x 1080"}));
    EXPECT_EQ(Selected(model.Resolutions()), "1280 x 720");
    EXPECT_EQ(model.Settings().Fullscreen_DisplayMode, Mode(1280, 720, 50));
}

TEST_F(SettingsDialogModelTest, AnAdapterWithoutFullscreenModesOnlyOffersAWindow)
{
    // Every mode of this display is below the 320 x 200 minimum.
    TQDisplayDesc tiny = Display("Tiny", Mode(300, 200, 60), {Mode(300, 200, 60)});
    // Starts in full screen, so that selecting the second adapter has to force the change to a
    // window.
    Prepare({StandardDisplay(), tiny}, false);
    SettingsDialogModel model(enumeration, settings);
    model.SelectAdapter(1);
    EXPECT_TRUE(model.WindowedEnabled());
    EXPECT_FALSE(model.FullscreenEnabled());
    EXPECT_TRUE(model.WindowedChecked());
    EXPECT_TRUE(model.Settings().IsWindowed);
    // Asking for full screen has no effect while the adapter has no mode for it.
    model.ChooseWindowed(false);
    EXPECT_TRUE(model.Settings().IsWindowed);
    EXPECT_EQ(model.Settings().pWindowed_AdapterInfo, enumeration.AdapterInfoList[1].get());
    // The display's own mode is too small to be listed; what remains is the window size carried
    // over from the first adapter.
    EXPECT_EQ(Texts(model.Resolutions()), std::vector<std::string>{"1024 x 768"});
}
