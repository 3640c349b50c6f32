/*
 * Translates the active half of the settings into a parameter record, without touching a device.
 */
#include "shell/settings/BuildPresentParameters.h"

namespace quarn {

D3DPresentParameters BuildPresentParameters(const DisplaySettings& settings, SDL_Window* deviceWindow)
{
    D3DPresentParameters pp;
    const bool windowed = settings.IsWindowed;
    if (windowed) {
        pp.BackBufferWidth = static_cast<std::uint32_t>(settings.Windowed_Width);
        pp.BackBufferHeight = static_cast<std::uint32_t>(settings.Windowed_Height);
    } else {
        pp.BackBufferWidth = settings.Fullscreen_DisplayMode.Width;
        pp.BackBufferHeight = settings.Fullscreen_DisplayMode.Height;
    }
    const D3DDeviceCombo* combo = settings.DeviceCombo();
    // Without a combo the format stays unknown instead of a null pointer being read.
    pp.BackBufferFormat = combo ? combo->BackBufferFormat : TQFMT_UNKNOWN;
    pp.BackBufferCount = 0;
    pp.MultiSampleType = settings.MultisampleType();
    pp.MultiSampleQuality = settings.MultisampleQuality();
    // Direct3D allows multisampling only with the discard swap effect, so this test comes before
    // the choice by mode. For example, a windowed set with no multisampling and quality 0 gets
    // COPY, and the same set with 4 samples gets DISCARD.
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE || pp.MultiSampleQuality != 0) {
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    } else {
        pp.SwapEffect = windowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_FLIP;
    }
    pp.hDeviceWindow = deviceWindow;
    pp.Windowed = windowed;
    pp.EnableAutoDepthStencil = true;
    pp.AutoDepthStencilFormat = settings.DepthStencilBufferFormat();
    pp.Flags = 0;
    // Direct3D requires a refresh rate of 0 for a windowed device.
    pp.FullScreen_RefreshRateInHz = windowed ? 0 : settings.Fullscreen_DisplayMode.RefreshRate;
    pp.PresentationInterval = settings.PresentInterval();
    return pp;
}

} // namespace quarn
