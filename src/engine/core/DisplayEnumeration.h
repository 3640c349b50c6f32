#pragma once
// The adapter enumeration: which displays, modes, formats, multisample types and
// presentation intervals the device can be created with, filtered by the demo's minimum
// requirements. The settings dialog offers what it holds; the settings point into it.
#include "engine/core/D3DAdapterInfo.h"

#include <string>
#include <vector>

namespace quarn {

// What the platform reports: one entry per display, the renderer behind them.
struct TQDisplayDesc {
    std::string Name;
    D3DDISPLAYMODE DesktopMode;
    std::vector<D3DDISPLAYMODE> Modes;
};

struct TQDisplaySystem {
    std::vector<TQDisplayDesc> Displays;
    std::string RendererName;
    std::uint32_t MaxSamples = 1;
};

class DisplayEnumeration {
public:
    // Minimum requirements; these are the defaults.
    std::uint32_t AppMinFullscreenWidth = 320;
    std::uint32_t AppMinFullscreenHeight = 200;
    std::uint32_t AppMinColorChannelBits = 5;
    std::uint32_t AppMinAlphaChannelBits = 0;
    std::uint32_t AppMinDepthBits = 15;
    std::uint32_t AppMinStencilBits = 0;
    bool AppUsesDepthBuffer = false;

    // The adapter formats display modes are looked for in.
    std::vector<D3DFORMAT> AllowedAdapterFormatList{TQFMT_X8R8G8B8, TQFMT_X1R5G5B5, TQFMT_R5G6B5,
                                                    TQFMT_A2R10G10B10};

    std::vector<std::unique_ptr<D3DAdapterInfo>> AdapterInfoList;

    // Builds the adapter list from what the platform reports; E_FAIL when nothing usable.
    HRESULT Enumerate(const TQDisplaySystem& system);
    // The same from the displays SDL sees and the OpenGL renderer.
    HRESULT Enumerate();

    // The desktop mode of an adapter; false for an unknown ordinal.
    bool GetAdapterDisplayMode(int adapterOrdinal, D3DDISPLAYMODE& mode) const;

private:
    std::unique_ptr<D3DAdapterInfo> BuildAdapter(int ordinal, const TQDisplayDesc& display,
                                                 const TQDisplaySystem& system) const;
    void BuildDeviceCombos(const D3DAdapterInfo& adapter, const std::vector<D3DFORMAT>& adapterFormats,
                           D3DDeviceInfo& device) const;
    bool FillCombo(D3DDeviceCombo& combo, std::uint32_t maxSamples) const;
};

// The displays and the renderer as SDL and OpenGL report them. A refresh rate of 0 means
// unknown. Without an OpenGL context the renderer is named generically and 4 samples (the
// least OpenGL 3.3 promises) are assumed.
TQDisplaySystem TQQueryDisplaySystem();

} // namespace quarn
