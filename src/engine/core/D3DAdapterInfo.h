#pragma once
// What the display enumeration found: per adapter its display modes and devices, per device
// the combinations of adapter format, back-buffer format and windowed flag it can run
// (device combos) with what each combination supports.
#include "engine/core/D3DTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace quarn {

// A depth-stencil format that cannot be used together with a multisample type.
struct D3DDSMSConflict {
    D3DFORMAT DSFormat = TQFMT_UNKNOWN;
    D3DMULTISAMPLE_TYPE MSType = D3DMULTISAMPLE_NONE;
};

struct D3DDeviceCombo {
    int AdapterOrdinal = 0;
    D3DDEVTYPE DevType = D3DDEVTYPE_HAL;
    D3DFORMAT AdapterFormat = TQFMT_UNKNOWN;
    D3DFORMAT BackBufferFormat = TQFMT_UNKNOWN;
    bool IsWindowed = false;
    std::vector<D3DFORMAT> DepthStencilFormatList;
    std::vector<D3DMULTISAMPLE_TYPE> MultiSampleTypeList;
    // Per entry of MultiSampleTypeList: how many quality levels that type has.
    std::vector<std::uint32_t> MultiSampleQualityList;
    std::vector<D3DDSMSConflict> DSMSConflictList;
    std::vector<VertexProcessingType> VertexProcessingTypeList;
    std::vector<std::uint32_t> PresentIntervalList;

    bool SupportsMultiSampleType(D3DMULTISAMPLE_TYPE type) const;
    // Quality levels of a type; 0 when the type is not supported.
    std::uint32_t QualityLevels(D3DMULTISAMPLE_TYPE type) const;
    bool Conflicts(D3DFORMAT depthStencil, D3DMULTISAMPLE_TYPE type) const;
};

struct D3DDeviceInfo {
    int AdapterOrdinal = 0;
    D3DDEVTYPE DevType = D3DDEVTYPE_HAL;
    // The largest sample count the device renders with (1: no multisampling).
    std::uint32_t MaxSamples = 1;
    std::vector<std::unique_ptr<D3DDeviceCombo>> DeviceComboList;

    bool HasWindowedCombo() const;
    bool HasFullscreenCombo() const;
};

struct D3DAdapterIdentifier {
    std::string Description; // the renderer's name
    std::string DeviceName;  // the display's name
};

struct D3DAdapterInfo {
    int AdapterOrdinal = 0;
    D3DAdapterIdentifier AdapterIdentifier;
    // The mode the desktop runs in now.
    D3DDISPLAYMODE DesktopDisplayMode;
    // The usable full-screen modes, sorted by width, height, format and refresh rate.
    std::vector<D3DDISPLAYMODE> DisplayModeList;
    std::vector<std::unique_ptr<D3DDeviceInfo>> DeviceInfoList;
};

} // namespace quarn
