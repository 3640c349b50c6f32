#pragma once
// What the "Demo settings" dialog offers and how a choice in one control updates the others,
// apart from any drawing: the dialog shows these lists and forwards the user's choices.
// Every selection the model makes by itself is handled like a choice of the user, so the
// lists always agree with each other and with the settings.
#include "engine/core/DisplayEnumeration.h"
#include "shell/settings/DisplaySettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

struct SettingsChoice {
    std::string text;
    std::int64_t data = 0;
};

struct SettingsList {
    std::vector<SettingsChoice> items;
    int selected = -1;
    bool enabled = true;

    const SettingsChoice* Current() const
    {
        return selected >= 0 && selected < static_cast<int>(items.size())
                   ? &items[static_cast<std::size_t>(selected)]
                   : nullptr;
    }
};

struct SettingsLink {
    const char* text;
    const char* target;
};

class SettingsDialogModel {
public:
    enum Result { START = 0, CANCEL = 1 };

    static const SettingsLink kCreditLink;
    static const SettingsLink kWebLink;

    SettingsDialogModel(const DisplayEnumeration& enumeration, const DisplaySettings& settings);

    const DisplaySettings& Settings() const { return m_CSettings; }

    const SettingsList& Adapters() const { return m_CAdapters; }
    const SettingsList& Resolutions() const { return m_CResolutions; }
    const SettingsList& RefreshRates() const { return m_CRefreshRates; }
    const SettingsList& AspectRatios() const { return m_CAspectRatios; }
    const SettingsList& MultisampleTypes() const { return m_CMultisamples; }
    const SettingsList& PresentIntervals() const { return m_CPresentIntervals; }
    bool WindowedEnabled() const { return m_bWindowedEnabled; }
    bool FullscreenEnabled() const { return m_bFullscreenEnabled; }
    bool WindowedChecked() const { return m_bWindowedChecked; }
    bool LoopDemo() const { return m_bLoopDemo; }

    void SelectAdapter(int index);
    // The "Windowed" (true) or "Fullscreen" radio button; ignored while it is disabled.
    void ChooseWindowed(bool windowed);
    void SelectResolution(int index);
    void SelectRefreshRate(int index);
    void SelectAspectRatio(int index);
    void SelectMultisampleType(int index);
    void SelectPresentInterval(int index);
    void SetLoopDemo(bool loop) { m_bLoopDemo = loop; }

private:
    const D3DAdapterInfo* CurrentAdapter() const;
    D3DFORMAT CurrentAdapterFormat() const;
    void ModeChanged();
    void FillResolutions();
    void ShowWindowedRefreshRate();
    void ChooseDeviceCombo();
    void FillMultisampleTypes();
    void FillPresentIntervals();

    const DisplayEnumeration& m_CEnumeration;
    DisplaySettings m_CSettings;
    const D3DDeviceInfo* m_pCDevice = nullptr;
    SettingsList m_CAdapters;
    SettingsList m_CResolutions;
    SettingsList m_CRefreshRates;
    SettingsList m_CAspectRatios;
    SettingsList m_CMultisamples;
    SettingsList m_CPresentIntervals;
    bool m_bWindowedEnabled = false;
    bool m_bFullscreenEnabled = false;
    bool m_bWindowedChecked = false;
    bool m_bLoopDemo = false;
};

} // namespace quarn
