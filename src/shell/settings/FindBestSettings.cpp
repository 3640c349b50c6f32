/*
 * Picks a windowed and a full-screen configuration from the enumerated adapters, devices and
 * combos. Both searches walk the lists in order, skip devices that are not hardware, keep the best
 * combo so far and stop early at an ideal one. The full-screen search also yields the size to aim
 * at, which is then matched against the modes the chosen adapter really lists. The windowed half
 * is filled first, and a failure there ends the work before the full-screen search.
 */
#include "shell/settings/FindBestSettings.h"

#include <algorithm>

namespace quarn {

namespace {

// Borrowed pointers into the enumeration, set together; a null combo means nothing was found.
struct Choice {
    const D3DAdapterInfo* adapter = nullptr;
    const D3DDeviceInfo* device = nullptr;
    const D3DDeviceCombo* combo = nullptr;
};

bool IsHal(const D3DDeviceCombo& combo)
{
    return combo.DevType == D3DDEVTYPE_HAL;
}

// A later combo replaces the one taken when it is hardware and the taken one is not, or
// when it is hardware and has the property the search prefers.
bool Replaces(const Choice& best, const D3DDeviceCombo& combo, bool preferred)
{
    // The null test comes first, as the next test dereferences the combo already taken.
    return !best.combo || (!IsHal(*best.combo) && IsHal(combo)) || (IsHal(combo) && preferred);
}

// A combo qualifies when it is windowed, uses the desktop's format and supports the multisample
// type. If the application uses a depth buffer, at least one depth format must also go with that
// type, so an empty depth list disqualifies it.
bool QualifiesWindowed(const DisplayEnumeration& enumeration, const D3DDeviceCombo& combo,
                       D3DFORMAT desktopFormat, D3DMULTISAMPLE_TYPE multisample)
{
    if (!combo.IsWindowed || combo.AdapterFormat != desktopFormat) return false;
    if (!combo.SupportsMultiSampleType(multisample)) return false;
    if (!enumeration.AppUsesDepthBuffer) return true;
    return std::any_of(combo.DepthStencilFormatList.begin(), combo.DepthStencilFormatList.end(),
                       [&](D3DFORMAT format) { return !combo.Conflicts(format, multisample); });
}

// The first qualifying combo is held until one turns up whose back buffer has the adapter's
// format. Given A without that match, then B without it, then C with it, A is taken, B is passed
// over, and C replaces A and ends the search.
Choice FindWindowed(const DisplayEnumeration& enumeration, const D3DDISPLAYMODE& desktop,
                    D3DMULTISAMPLE_TYPE multisample)
{
    Choice best;
    for (const auto& adapter : enumeration.AdapterInfoList) {
        for (const auto& device : adapter->DeviceInfoList) {
            if (device->DevType != D3DDEVTYPE_HAL) continue;
            for (const auto& combo : device->DeviceComboList) {
                if (!QualifiesWindowed(enumeration, *combo, desktop.Format, multisample)) continue;
                const bool matchesBackBuffer = combo->BackBufferFormat == combo->AdapterFormat;
                if (Replaces(best, *combo, matchesBackBuffer))
                    best = {adapter.get(), device.get(), combo.get()};
                if (IsHal(*combo) && matchesBackBuffer) return best;
            }
        }
    }
    return best;
}

// The mode the full-screen half aims at on an adapter: the preferred size at the desktop's
// refresh rate when the adapter lists that size, else the desktop mode itself.
D3DDISPLAYMODE WantedMode(const D3DAdapterInfo& adapter, int width, int height)
{
    // Starting from the desktop mode keeps its refresh rate and format. With a desktop of
    // 1920x1080 at 60 Hz and a listed 1280x720, the result is 1280x720 at 60 Hz, even if that size
    // is listed only at 75 Hz.
    D3DDISPLAYMODE wanted = adapter.DesktopDisplayMode;
    for (const D3DDISPLAYMODE& mode : adapter.DisplayModeList) {
        if (static_cast<int>(mode.Width) == width && static_cast<int>(mode.Height) == height) {
            wanted.Width = mode.Width;
            wanted.Height = mode.Height;
        }
    }
    return wanted;
}

// Here the preferred property is the desktop's format, so a later combo with it replaces an
// earlier one that also had it. Only a combo whose back buffer matches too ends the search.
Choice FindFullscreen(const DisplayEnumeration& enumeration, int width, int height, D3DDISPLAYMODE& wanted)
{
    Choice best;
    for (const auto& adapter : enumeration.AdapterInfoList) {
        const D3DDISPLAYMODE& desktop = adapter->DesktopDisplayMode;
        const D3DDISPLAYMODE adapterWanted = WantedMode(*adapter, width, height);
        for (const auto& device : adapter->DeviceInfoList) {
            if (device->DevType != D3DDEVTYPE_HAL) continue;
            for (const auto& combo : device->DeviceComboList) {
                if (combo->IsWindowed) continue;
                const bool matchesDesktop = combo->AdapterFormat == desktop.Format;
                const bool matchesBackBuffer = combo->BackBufferFormat == combo->AdapterFormat;
                if (Replaces(best, *combo, matchesDesktop)) {
                    best = {adapter.get(), device.get(), combo.get()};
                    // Updated together with the choice, so the wanted size belongs to the adapter
                    // finally taken; it is left untouched when nothing is found.
                    wanted = adapterWanted;
                }
                if (IsHal(*combo) && matchesDesktop && matchesBackBuffer) return best;
            }
        }
    }
    return best;
}

// Falls back step by step: the exact size and rate, then the size at another rate, then the first
// mode of the format, then the wanted mode with its format replaced.
D3DDISPLAYMODE PickFullscreenMode(const D3DAdapterInfo& adapter, D3DFORMAT format,
                                  const D3DDISPLAYMODE& wanted)
{
    const D3DDISPLAYMODE* sameSize = nullptr;
    const D3DDISPLAYMODE* first = nullptr;
    for (const D3DDISPLAYMODE& mode : adapter.DisplayModeList) {
        if (mode.Format != format) continue;
        if (!first) first = &mode;
        if (mode.Width != wanted.Width || mode.Height != wanted.Height) continue;
        if (mode.RefreshRate == wanted.RefreshRate) return mode;
        // Overwritten by each further match, so the last one counts: with 60 and 75 Hz listed and
        // 50 Hz wanted, 75 Hz is returned.
        sameSize = &mode;
    }
    if (sameSize) return *sameSize;
    if (first) return *first;
    D3DDISPLAYMODE fallback = wanted;
    fallback.Format = format;
    return fallback;
}

// T is deduced from both arguments, so the fallback must have exactly the list's element type.
template <class T> T FirstOr(const std::vector<T>& list, T fallback)
{
    return list.empty() ? fallback : list.front();
}

} // namespace

bool FindBestSettings(const DisplayEnumeration& enumeration, D3DMULTISAMPLE_TYPE preferredMultisample,
                      int preferredWidth, int preferredHeight, DisplaySettings& settings)
{
    // The fallback below reads the front element, which needs a list that is not empty.
    if (enumeration.AdapterInfoList.empty()) return false;
    D3DDISPLAYMODE primaryDesktop;
    // Asks for the current mode of adapter 0, and uses the enumerated desktop mode if that fails.
    if (!enumeration.GetAdapterDisplayMode(0, primaryDesktop)) {
        primaryDesktop = enumeration.AdapterInfoList.front()->DesktopDisplayMode;
    }

    const Choice windowed = FindWindowed(enumeration, primaryDesktop, preferredMultisample);
    // Up to this point the caller's settings have not been touched.
    if (!windowed.combo) return false;
    const D3DDeviceCombo& wc = *windowed.combo;
    settings.pWindowed_AdapterInfo = windowed.adapter;
    settings.pWindowed_DeviceInfo = windowed.device;
    settings.pWindowed_DeviceCombo = windowed.combo;
    settings.Windowed_DisplayMode = primaryDesktop;
    settings.Windowed_Width = preferredWidth;
    settings.Windowed_Height = preferredHeight;
    if (enumeration.AppUsesDepthBuffer) {
        settings.Windowed_DepthStencilBufferFormat = FirstOr(wc.DepthStencilFormatList, TQFMT_UNKNOWN);
    }
    settings.Windowed_MultisampleType = preferredMultisample;
    const std::uint32_t levels = wc.QualityLevels(preferredMultisample);
    // The highest level is one below the count: 4 levels give 3. The test keeps an unsigned 0 from
    // wrapping round.
    settings.Windowed_MultisampleQuality = levels > 0 ? levels - 1 : 0;
    settings.Windowed_VertexProcessingType = FirstOr(wc.VertexProcessingTypeList, HARDWARE_VP);
    settings.Windowed_PresentInterval = FirstOr(wc.PresentIntervalList, D3DPRESENT_INTERVAL_DEFAULT);
    settings.IsWindowed = true;

    D3DDISPLAYMODE wanted;
    const Choice fullscreen = FindFullscreen(enumeration, preferredWidth, preferredHeight, wanted);
    // On this failure the windowed half is already filled and IsWindowed is true.
    if (!fullscreen.combo) return false;
    const D3DDeviceCombo& fc = *fullscreen.combo;
    settings.pFullscreen_AdapterInfo = fullscreen.adapter;
    settings.pFullscreen_DeviceInfo = fullscreen.device;
    settings.pFullscreen_DeviceCombo = fullscreen.combo;
    // The mode must have the combo's adapter format, which can differ from the desktop's format.
    settings.Fullscreen_DisplayMode = PickFullscreenMode(*fullscreen.adapter, fc.AdapterFormat, wanted);
    if (enumeration.AppUsesDepthBuffer) {
        settings.Fullscreen_DepthStencilBufferFormat = FirstOr(fc.DepthStencilFormatList, TQFMT_UNKNOWN);
    }
    settings.Fullscreen_MultisampleType = FirstOr(fc.MultiSampleTypeList, D3DMULTISAMPLE_NONE);
    settings.Fullscreen_MultisampleQuality = 0;
    settings.Fullscreen_VertexProcessingType = FirstOr(fc.VertexProcessingTypeList, HARDWARE_VP);
    settings.Fullscreen_PresentInterval = D3DPRESENT_INTERVAL_DEFAULT;
    settings.IsWindowed = false;
    return true;
}

} // namespace quarn
