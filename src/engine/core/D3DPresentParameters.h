#pragma once
// What the device is created with: the back buffer, multisampling, the swap, the window
// and the pacing of presents. Field meanings as the device has always taken them.
#include "engine/core/D3DTypes.h"

#include <cstdint>

struct SDL_Window;

namespace quarn {

struct D3DPresentParameters {
    std::uint32_t BackBufferWidth = 0;
    std::uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = TQFMT_UNKNOWN;
    std::uint32_t BackBufferCount = 0; // 0 means one
    D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
    std::uint32_t MultiSampleQuality = 0;
    D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
    SDL_Window* hDeviceWindow = nullptr;
    bool Windowed = true;
    bool EnableAutoDepthStencil = false;
    D3DFORMAT AutoDepthStencilFormat = TQFMT_UNKNOWN;
    std::uint32_t Flags = 0;
    std::uint32_t FullScreen_RefreshRateInHz = 0; // 0 in windowed mode
    std::uint32_t PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

} // namespace quarn
