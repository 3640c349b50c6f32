/*
 * Keeps a private copy of the settings and rebuilds the dependent lists from it whenever a choice
 * changes. Control runs down a chain: the adapter decides which window modes are possible, the
 * mode decides the resolutions, and filling those also picks a device combo with its multisample
 * types and present intervals. Refills look up the value already in the settings and fall back to
 * entry 0 when the new list lacks it. The adapter, device and combo pointers stored along the way
 * point into the enumeration, so it must outlive both the model and the settings read from it.
 */
#include "shell/settings/SettingsDialogModel.h"

#include "shell/settings/SettingsTexts.h"

#include <algorithm>

namespace quarn {

const SettingsLink SettingsDialogModel::kCreditLink = {
    "Pallomir demo player - made with the Tolvark demo system", "https://tolvark.example.org/pallomir"};
const SettingsLink SettingsDialogModel::kWebLink = {"tolvark.example.org", "https://tolvark.example.org/"};

namespace {

// Packs a size into one number so that IndexOfData can compare it: 1024 x 768 gives 768 * 65536 +
// 1024 = 50332672. SelectResolution splits it again with a mask and a shift, so a width must fit
// in 16 bits.
std::int64_t SizeData(std::uint32_t width, std::uint32_t height)
{
    return static_cast<std::int64_t>(height) * 65536 + width;
}

// Returns the first match or -1; the fill methods turn -1 into index 0.
int IndexOfData(const SettingsList& list, std::int64_t data)
{
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (list.items[i].data == data) return static_cast<int>(i);
    }
    return -1;
}

bool InRange(const SettingsList& list, int index)
{
    return index >= 0 && index < static_cast<int>(list.items.size());
}

template <class T> bool Has(const std::vector<T>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// With no adapters, SelectAdapter(0) is out of range and returns at once, which leaves the lists
// that depend on an adapter empty and both window modes disabled. An adapter that the enumeration
// does not contain is replaced by the first one.
SettingsDialogModel::SettingsDialogModel(const DisplayEnumeration& enumeration,
                                         const DisplaySettings& settings)
    : m_CEnumeration(enumeration), m_CSettings(settings)
{
    const auto& adapters = enumeration.AdapterInfoList;
    int selected = 0;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        m_CAdapters.items.push_back(
            {adapters[i]->AdapterIdentifier.Description, static_cast<std::int64_t>(i)});
        if (adapters[i].get() == m_CSettings.AdapterInfo()) selected = static_cast<int>(i);
    }
    SelectAdapter(selected);

    int aspect = -1;
    for (std::size_t i = 0; i < std::size(kAspectRatios); ++i) {
        m_CAspectRatios.items.push_back({kAspectRatios[i].text, static_cast<std::int64_t>(i)});
        // The floats are compared exactly, so only a ratio stored with the very same value as a
        // table entry is recognised. Anything else falls through to entry 0, which also overwrites
        // the ratio in the settings.
        if (aspect < 0 && kAspectRatios[i].value == m_CSettings.AspectRatio) aspect = static_cast<int>(i);
    }
    if (aspect >= 0) {
        m_CAspectRatios.selected = aspect;
    } else {
        SelectAspectRatio(0);
    }
}

// Null only while no adapter is selected. The private methods below use the result unchecked,
// because they are reached only after SelectAdapter has accepted an index or through a mode that
// an adapter has enabled.
const D3DAdapterInfo* SettingsDialogModel::CurrentAdapter() const
{
    const SettingsChoice* choice = m_CAdapters.Current();
    return choice ? m_CEnumeration.AdapterInfoList[static_cast<std::size_t>(choice->data)].get() : nullptr;
}

// In full screen the sources are tried in order: the chosen combo if it belongs to this adapter,
// the stored mode's format if the adapter lists it, the first full-screen combo of the device, and
// last the desktop format. Needs a selected adapter.
D3DFORMAT SettingsDialogModel::CurrentAdapterFormat() const
{
    if (m_CSettings.IsWindowed) return m_CSettings.Windowed_DisplayMode.Format;
    const D3DAdapterInfo* adapter = CurrentAdapter();
    const D3DDeviceCombo* combo = m_CSettings.pFullscreen_DeviceCombo;
    if (combo && !combo->IsWindowed && combo->AdapterOrdinal == adapter->AdapterOrdinal)
        return combo->AdapterFormat;
    const D3DFORMAT modeFormat = m_CSettings.Fullscreen_DisplayMode.Format;
    for (const D3DDISPLAYMODE& mode : adapter->DisplayModeList) {
        if (mode.Format == modeFormat) return modeFormat;
    }
    if (m_pCDevice) {
        for (const auto& candidate : m_pCDevice->DeviceComboList) {
            if (!candidate->IsWindowed) return candidate->AdapterFormat;
        }
    }
    return adapter->DesktopDisplayMode.Format;
}

void SettingsDialogModel::SelectAdapter(int index)
{
    if (!InRange(m_CAdapters, index)) return;
    m_CAdapters.selected = index;
    const D3DAdapterInfo* adapter = CurrentAdapter();
    if (m_CSettings.IsWindowed) {
        m_CSettings.pWindowed_AdapterInfo = adapter;
        m_CSettings.Windowed_DisplayMode.Format = adapter->DesktopDisplayMode.Format;
    } else {
        m_CSettings.pFullscreen_AdapterInfo = adapter;
    }
    m_pCDevice = adapter->DeviceInfoList.empty() ? nullptr : adapter->DeviceInfoList.front().get();
    m_bWindowedEnabled = m_pCDevice && m_pCDevice->HasWindowedCombo();
    m_bFullscreenEnabled = m_pCDevice && m_pCDevice->HasFullscreenCombo();
    // Windowed stays checked only if the adapter can do it, and is forced when full screen is
    // impossible. A full-screen setting on a windowed-only device therefore becomes windowed, and
    // so does a device that supports neither.
    m_bWindowedChecked = (m_CSettings.IsWindowed && m_bWindowedEnabled) || !m_bFullscreenEnabled;
    ModeChanged();
}

void SettingsDialogModel::ChooseWindowed(bool windowed)
{
    if (windowed ? !m_bWindowedEnabled : !m_bFullscreenEnabled) return;
    m_bWindowedChecked = windowed;
    ModeChanged();
}

void SettingsDialogModel::ModeChanged()
{
    // Has to come first: the steps below read IsWindowed to decide which half of the settings they
    // work on.
    m_CSettings.IsWindowed = m_bWindowedChecked;
    m_CSettings.SetAdapterInfo(CurrentAdapter());
    if (!m_CSettings.IsWindowed) m_CSettings.SetDeviceInfo(m_pCDevice);
    FillResolutions();
    // FillResolutions leaves the rate list empty when there is no size to offer, so the single
    // windowed entry is put back here.
    if (m_CSettings.IsWindowed) {
        ShowWindowedRefreshRate();
    } else {
        m_CRefreshRates.enabled = true;
    }
}

void SettingsDialogModel::FillResolutions()
{
    m_CResolutions = SettingsList();
    const D3DAdapterInfo* adapter = CurrentAdapter();
    const D3DFORMAT format = CurrentAdapterFormat();
    using Size = std::pair<std::uint32_t, std::uint32_t>;
    std::vector<Size> sizes;
    for (const D3DDISPLAYMODE& mode : adapter->DisplayModeList) {
        // The same size appears once per refresh rate in the mode list, but is offered once.
        if (mode.Format == format && !Has(sizes, Size(mode.Width, mode.Height)))
            sizes.emplace_back(mode.Width, mode.Height);
    }
    // A window may have any size: the one asked for stays on offer even when no
    // full-screen mode has it.
    const Size windowSize(static_cast<std::uint32_t>(m_CSettings.Windowed_Width),
                          static_cast<std::uint32_t>(m_CSettings.Windowed_Height));
    if (m_CSettings.IsWindowed && windowSize.first > 0 && windowSize.second > 0 && !Has(sizes, windowSize)) {
        // upper_bound needs the sizes in ascending order, by width and then height. A window of
        // 1366 x 768 then lands between 1280 x 1024 and 1600 x 900.
        sizes.insert(std::upper_bound(sizes.begin(), sizes.end(), windowSize), windowSize);
    }
    for (const auto& [width, height] : sizes) {
        m_CResolutions.items.push_back({TQResolutionText(width, height), SizeData(width, height)});
    }
    // Done before the early return, so the multisample and interval lists are renewed even when no
    // resolution is available.
    ChooseDeviceCombo();
    if (m_CResolutions.items.empty()) {
        m_CRefreshRates = SettingsList();
        return;
    }
    // The windowed size is looked up in both modes. SelectResolution stores each chosen size
    // there, full-screen ones included, so the size carries over when the user switches modes.
    const int selected = IndexOfData(m_CResolutions, SizeData(windowSize.first, windowSize.second));
    SelectResolution(selected >= 0 ? selected : 0);
}

void SettingsDialogModel::SelectResolution(int index)
{
    if (!InRange(m_CResolutions, index)) return;
    m_CResolutions.selected = index;
    const std::int64_t data = m_CResolutions.items[static_cast<std::size_t>(index)].data;
    const auto width = static_cast<std::uint32_t>(data & 0xFFFF);
    const auto height = static_cast<std::uint32_t>(data >> 16);
    D3DDISPLAYMODE& mode = m_CSettings.DisplayMode();
    mode.Width = width;
    mode.Height = height;
    m_CSettings.Windowed_Width = static_cast<int>(width);
    m_CSettings.Windowed_Height = static_cast<int>(height);
    // A window has no refresh rate to choose, so the full-screen rate search below is skipped.
    if (m_CSettings.IsWindowed) {
        ShowWindowedRefreshRate();
        return;
    }
    const D3DFORMAT format = CurrentAdapterFormat();
    mode.Format = format;
    m_CRefreshRates = SettingsList();
    for (const D3DDISPLAYMODE& candidate : CurrentAdapter()->DisplayModeList) {
        if (candidate.Format != format || candidate.Width != width || candidate.Height != height) continue;
        if (IndexOfData(m_CRefreshRates, candidate.RefreshRate) >= 0) continue;
        m_CRefreshRates.items.push_back({TQRefreshRateText(candidate.RefreshRate), candidate.RefreshRate});
    }
    // The mode still holds the earlier rate, which is kept if the new size offers it too.
    const int selected = IndexOfData(m_CRefreshRates, mode.RefreshRate);
    SelectRefreshRate(selected >= 0 ? selected : 0);
}

// Shows the stored windowed rate as the only entry of a disabled list. The settings are read here,
// not changed.
void SettingsDialogModel::ShowWindowedRefreshRate()
{
    const std::uint32_t rate = m_CSettings.Windowed_DisplayMode.RefreshRate;
    m_CRefreshRates = SettingsList();
    m_CRefreshRates.items.push_back({TQRefreshRateText(rate), rate});
    m_CRefreshRates.selected = 0;
    m_CRefreshRates.enabled = false;
}

void SettingsDialogModel::SelectRefreshRate(int index)
{
    if (!InRange(m_CRefreshRates, index)) return;
    m_CRefreshRates.selected = index;
    if (!m_CSettings.IsWindowed) {
        m_CSettings.Fullscreen_DisplayMode.RefreshRate =
            static_cast<std::uint32_t>(m_CRefreshRates.items[static_cast<std::size_t>(index)].data);
    }
}

// Searches all devices of the adapter in up to three passes. Pass 2 wants the adapter format and
// the back buffer format to match, pass 1 only the adapter format, and pass 0 takes the first
// combo of the right window mode, which is never relaxed. If the current back buffer format is not
// offered with this adapter format, pass 2 finds nothing and pass 1 takes the first combo with the
// adapter format.
void SettingsDialogModel::ChooseDeviceCombo()
{
    const D3DAdapterInfo* adapter = CurrentAdapter();
    const bool windowed = m_CSettings.IsWindowed;
    const D3DFORMAT format = CurrentAdapterFormat();
    const D3DDeviceCombo* current = m_CSettings.DeviceCombo();
    const D3DFORMAT backBuffer = current ? current->BackBufferFormat : format;
    const D3DDeviceInfo* device = nullptr;
    const D3DDeviceCombo* combo = nullptr;
    // The combo that matches in everything, else the nearest one.
    for (int strictness = 2; strictness >= 0 && !combo; --strictness) {
        for (const auto& candidateDevice : adapter->DeviceInfoList) {
            for (const auto& candidate : candidateDevice->DeviceComboList) {
                if (candidate->IsWindowed != windowed) continue;
                if (strictness >= 1 && candidate->AdapterFormat != format) continue;
                if (strictness >= 2 && candidate->BackBufferFormat != backBuffer) continue;
                device = candidateDevice.get();
                combo = candidate.get();
                break;
            }
            // The inner break leaves only the combo loop; without this one a later device would
            // replace the match.
            if (combo) break;
        }
    }
    m_CSettings.SetDeviceInfo(device);
    m_CSettings.SetDeviceCombo(combo);
    // Cleared before the null check, so that without a combo no entries of the previous one
    // remain.
    m_CMultisamples = SettingsList();
    m_CPresentIntervals = SettingsList();
    if (!combo) return;
    D3DFORMAT& depth = m_CSettings.DepthStencilBufferFormat();
    // The depth format must be settled before FillMultisampleTypes, which drops the types that
    // conflict with it.
    if (!combo->DepthStencilFormatList.empty() && !Has(combo->DepthStencilFormatList, depth)) {
        depth = combo->DepthStencilFormatList.front();
    }
    VertexProcessingType& processing =
        windowed ? m_CSettings.Windowed_VertexProcessingType : m_CSettings.Fullscreen_VertexProcessingType;
    if (!combo->VertexProcessingTypeList.empty() && !Has(combo->VertexProcessingTypeList, processing)) {
        processing = combo->VertexProcessingTypeList.front();
    }
    FillMultisampleTypes();
    FillPresentIntervals();
}

// Needs a chosen combo; ChooseDeviceCombo returns before this call when there is none. If every
// type is filtered out, SelectMultisampleType(0) is rejected and the stored type stays as it was.
void SettingsDialogModel::FillMultisampleTypes()
{
    const D3DDeviceCombo& combo = *m_CSettings.DeviceCombo();
    const D3DFORMAT depth = m_CSettings.DepthStencilBufferFormat();
    for (D3DMULTISAMPLE_TYPE type : combo.MultiSampleTypeList) {
        if (type == D3DMULTISAMPLE_NONMASKABLE || combo.Conflicts(depth, type)) continue;
        m_CMultisamples.items.push_back({TQMultisampleTypeText(type), type});
    }
    const int selected = IndexOfData(m_CMultisamples, m_CSettings.MultisampleType());
    SelectMultisampleType(selected >= 0 ? selected : 0);
}

void SettingsDialogModel::SelectMultisampleType(int index)
{
    if (!InRange(m_CMultisamples, index)) return;
    m_CMultisamples.selected = index;
    const auto type =
        static_cast<D3DMULTISAMPLE_TYPE>(m_CMultisamples.items[static_cast<std::size_t>(index)].data);
    m_CSettings.MultisampleType() = type;
    const std::uint32_t levels = m_CSettings.DeviceCombo()->QualityLevels(type);
    // Takes the highest quality, since levels count from 0: 4 levels give quality 3. The test for
    // 0 keeps the unsigned subtraction from wrapping round.
    m_CSettings.MultisampleQuality() = levels > 0 ? levels - 1 : 0;
}

void SettingsDialogModel::FillPresentIntervals()
{
    for (std::uint32_t interval : m_CSettings.DeviceCombo()->PresentIntervalList) {
        m_CPresentIntervals.items.push_back({TQPresentIntervalText(interval), interval});
    }
    const int selected = IndexOfData(m_CPresentIntervals, m_CSettings.PresentInterval());
    SelectPresentInterval(selected >= 0 ? selected : 0);
}

void SettingsDialogModel::SelectPresentInterval(int index)
{
    if (!InRange(m_CPresentIntervals, index)) return;
    m_CPresentIntervals.selected = index;
    m_CSettings.PresentInterval() =
        static_cast<std::uint32_t>(m_CPresentIntervals.items[static_cast<std::size_t>(index)].data);
}

void SettingsDialogModel::SelectAspectRatio(int index)
{
    if (!InRange(m_CAspectRatios, index)) return;
    m_CAspectRatios.selected = index;
    // The list was filled in table order, so the same index serves both.
    m_CSettings.AspectRatio = kAspectRatios[index].value;
}

} // namespace quarn
