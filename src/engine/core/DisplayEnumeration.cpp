/*
 * Turns a description of the displays into a tree of adapters, devices and device combos that meet
 * the App minimums. Enumerate calls BuildAdapter for each display, which filters the modes and
 * collects the usable formats. BuildDeviceCombos then pairs those formats with back buffers, and
 * FillCombo adds the depth, multisample and present options. The minimums and
 * AllowedAdapterFormatList must be set before Enumerate, as later changes do not touch a finished
 * list.
 */
#include "engine/core/DisplayEnumeration.h"

#include <algorithm>
#include <new>
#include <tuple>

namespace quarn {

namespace {

// Back-buffer formats tried for each adapter format, best first.
constexpr D3DFORMAT kBackBufferFormats[] = {TQFMT_A8R8G8B8, TQFMT_X8R8G8B8, TQFMT_A2R10G10B10,
                                            TQFMT_R5G6B5,   TQFMT_A1R5G5B5, TQFMT_X1R5G5B5};
// Depth-stencil formats the device can make, smallest first.
constexpr D3DFORMAT kDepthStencilFormats[] = {TQFMT_D16, TQFMT_D24X8, TQFMT_D24S8, TQFMT_D32};
// Multisample types beyond "None" that the device renders: the sample counts OpenGL
// implementations actually provide.
constexpr D3DMULTISAMPLE_TYPE kSampleTypes[] = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                                D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_16_SAMPLES};

// Compares all four fields that equality compares, so identical modes end up next to each other
// after sorting. 800x600 at 60 Hz comes before 800x600 at 75 Hz in the same format, and both come
// before 1024x768.
bool ModeLess(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    return std::tie(a.Width, a.Height, a.Format, a.RefreshRate) <
           std::tie(b.Width, b.Height, b.Format, b.RefreshRate);
}

// Whether a back buffer of one format can be shown in a display mode of the other.
bool Compatible(D3DFORMAT adapter, D3DFORMAT backBuffer)
{
    // A back buffer may differ from the display format only by having alpha in place of the unused
    // bits. Formats without such a partner here, such as R5G6B5, match only themselves.
    switch (adapter) {
    case TQFMT_X8R8G8B8:
        return backBuffer == TQFMT_X8R8G8B8 || backBuffer == TQFMT_A8R8G8B8;
    case TQFMT_X1R5G5B5:
        return backBuffer == TQFMT_X1R5G5B5 || backBuffer == TQFMT_A1R5G5B5;
    default:
        return backBuffer == adapter;
    }
}

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT format)
{
    return std::find(list.begin(), list.end(), format) != list.end();
}

} // namespace

HRESULT DisplayEnumeration::Enumerate(const TQDisplaySystem& system)
{
    // Clearing destroys the old adapters, devices and combos, so pointers into the previous list
    // are invalid from here on, even if this run fails.
    AdapterInfoList.clear();
    try {
        for (std::size_t i = 0; i < system.Displays.size(); ++i) {
            // The ordinal is the display's position in the report, not in AdapterInfoList. If
            // display 0 is unusable, display 1 becomes the first entry but keeps ordinal 1, so
            // lookups must compare ordinals.
            auto adapter = BuildAdapter(static_cast<int>(i), system.Displays[i], system);
            if (adapter) AdapterInfoList.push_back(std::move(adapter));
        }
    } catch (const std::bad_alloc&) {
        // A partly built list is discarded, so callers see either a complete result or none.
        AdapterInfoList.clear();
        return E_OUTOFMEMORY;
    }
    return AdapterInfoList.empty() ? E_FAIL : S_OK;
}

HRESULT DisplayEnumeration::Enumerate()
{
    return Enumerate(TQQueryDisplaySystem());
}

bool DisplayEnumeration::GetAdapterDisplayMode(int adapterOrdinal, D3DDISPLAYMODE& mode) const
{
    for (const auto& adapter : AdapterInfoList) {
        if (adapter->AdapterOrdinal == adapterOrdinal) {
            mode = adapter->DesktopDisplayMode;
            return true;
        }
    }
    return false;
}

std::unique_ptr<D3DAdapterInfo> DisplayEnumeration::BuildAdapter(int ordinal, const TQDisplayDesc& display,
                                                                 const TQDisplaySystem& system) const
{
    auto adapter = std::make_unique<D3DAdapterInfo>();
    adapter->AdapterOrdinal = ordinal;
    adapter->AdapterIdentifier.Description = system.RendererName;
    adapter->AdapterIdentifier.DeviceName = display.Name;
    adapter->DesktopDisplayMode = display.DesktopMode;

    std::vector<D3DFORMAT> adapterFormats;
    for (D3DFORMAT format : AllowedAdapterFormatList) {
        // With a minimum of 5 bits, R5G6B5 passes by its narrowest channel; with 8 it is skipped
        // along with all its modes.
        if (TQColorChannelBits(format) < AppMinColorChannelBits) continue;
        for (const D3DDISPLAYMODE& mode : display.Modes) {
            if (mode.Format != format || mode.Width < AppMinFullscreenWidth ||
                mode.Height < AppMinFullscreenHeight) {
                continue;
            }
            adapter->DisplayModeList.push_back(mode);
            if (!Contains(adapterFormats, format)) adapterFormats.push_back(format);
        }
    }
    std::sort(adapter->DisplayModeList.begin(), adapter->DisplayModeList.end(), ModeLess);
    // unique removes only neighbouring duplicates, so it depends on the sort just above.
    adapter->DisplayModeList.erase(
        std::unique(adapter->DisplayModeList.begin(), adapter->DisplayModeList.end()),
        adapter->DisplayModeList.end());
    // A window can be shown in the desktop's format even when no full-screen mode of it qualifies.
    if (!Contains(adapterFormats, display.DesktopMode.Format) &&
        Contains(AllowedAdapterFormatList, display.DesktopMode.Format)) {
        // This format has not passed the colour-bit minimum, but BuildDeviceCombos tests each back
        // buffer against it again.
        adapterFormats.push_back(display.DesktopMode.Format);
    }

    auto device = std::make_unique<D3DDeviceInfo>();
    device->AdapterOrdinal = ordinal;
    device->DevType = D3DDEVTYPE_HAL;
    device->MaxSamples = std::max<std::uint32_t>(1, system.MaxSamples);
    BuildDeviceCombos(*adapter, adapterFormats, *device);
    // A display without any combo is reported as null, and Enumerate leaves it out.
    if (device->DeviceComboList.empty()) return nullptr;
    adapter->DeviceInfoList.push_back(std::move(device));
    return adapter;
}

// Tries each compatible back buffer full-screen and windowed. For a desktop in X8R8G8B8 with
// listed modes and no alpha minimum, this gives four combos: A8R8G8B8 and X8R8G8B8, each in both
// variants. An alpha minimum of 8 leaves the two with A8R8G8B8.
void DisplayEnumeration::BuildDeviceCombos(const D3DAdapterInfo& adapter,
                                           const std::vector<D3DFORMAT>& adapterFormats,
                                           D3DDeviceInfo& device) const
{
    for (D3DFORMAT adapterFormat : adapterFormats) {
        const bool hasModes = std::any_of(adapter.DisplayModeList.begin(), adapter.DisplayModeList.end(),
                                          [&](const D3DDISPLAYMODE& m) { return m.Format == adapterFormat; });
        for (D3DFORMAT backBuffer : kBackBufferFormats) {
            if (!Compatible(adapterFormat, backBuffer)) continue;
            if (TQColorChannelBits(backBuffer) < AppMinColorChannelBits) continue;
            if (TQAlphaChannelBits(backBuffer) < AppMinAlphaChannelBits) continue;
            for (bool windowed : {false, true}) {
                // A window shares the desktop's current format, while full screen needs at least
                // one listed mode. A desktop format added without modes therefore gets windowed
                // combos only.
                if (windowed && adapterFormat != adapter.DesktopDisplayMode.Format) continue;
                if (!windowed && !hasModes) continue;
                auto combo = std::make_unique<D3DDeviceCombo>();
                combo->AdapterOrdinal = adapter.AdapterOrdinal;
                combo->DevType = device.DevType;
                combo->AdapterFormat = adapterFormat;
                combo->BackBufferFormat = backBuffer;
                combo->IsWindowed = windowed;
                if (FillCombo(*combo, device.MaxSamples)) device.DeviceComboList.push_back(std::move(combo));
            }
        }
    }
}

bool DisplayEnumeration::FillCombo(D3DDeviceCombo& combo, std::uint32_t maxSamples) const
{
    // With 15 depth bits and no stencil required, D16 already qualifies; asking for 8 stencil bits
    // leaves only D24S8. If nothing qualifies, the combo is rejected. Without a depth buffer the
    // list stays empty and the combo is kept.
    if (AppUsesDepthBuffer) {
        for (D3DFORMAT format : kDepthStencilFormats) {
            if (TQDepthBits(format) >= AppMinDepthBits && TQStencilBits(format) >= AppMinStencilBits) {
                combo.DepthStencilFormatList.push_back(format);
            }
        }
        if (combo.DepthStencilFormatList.empty()) return false;
    }
    combo.MultiSampleTypeList = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_NONMASKABLE};
    combo.MultiSampleQualityList = {1, 1};
    for (D3DMULTISAMPLE_TYPE type : kSampleTypes) {
        // Each type's value is its sample count and kSampleTypes ascends, so the first one above
        // the limit ends the search. A limit of 4 adds the types for 2 and 4 samples. Both lists
        // must grow together because QualityLevels matches them by index.
        if (type > maxSamples) break;
        combo.MultiSampleTypeList.push_back(type);
        combo.MultiSampleQualityList.push_back(1);
    }
    // Every depth format renders with every sample count, so DSMSConflictList stays empty.
    combo.VertexProcessingTypeList = {HARDWARE_VP};
    combo.PresentIntervalList = {D3DPRESENT_INTERVAL_DEFAULT, D3DPRESENT_INTERVAL_ONE,
                                 D3DPRESENT_INTERVAL_IMMEDIATE};
    if (!combo.IsWindowed) {
        // Waiting for several retraces only makes sense when the program owns the screen.
        combo.PresentIntervalList.insert(
            combo.PresentIntervalList.end(),
            {D3DPRESENT_INTERVAL_TWO, D3DPRESENT_INTERVAL_THREE, D3DPRESENT_INTERVAL_FOUR});
    }
    return true;
}

} // namespace quarn
