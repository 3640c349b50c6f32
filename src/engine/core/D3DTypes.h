#pragma once
// The display vocabulary the engine shares with the settings dialog and the device: pixel
// formats, multisample types, presentation intervals and display modes, with the numbers the
// system has always stored and compared them by.
#include "platform/TQPixelFormat.h"

#include <cstdint>

namespace quarn {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

// Formats are the system's pixel formats (TQFMT_X8R8G8B8, ... in platform/TQPixelFormat.h).
using D3DFORMAT = Tolvark::Platform::TQPixelFormat;
using enum Tolvark::Platform::TQPixelFormat;

// 0 none, 1 non-maskable, 2 to 16 that many samples.
enum D3DMULTISAMPLE_TYPE : std::uint32_t {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_16_SAMPLES = 16,
};

enum D3DDEVTYPE : std::uint32_t {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

enum D3DSWAPEFFECT : std::uint32_t {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 0x00000001;
constexpr std::uint32_t D3DPRESENT_INTERVAL_TWO = 0x00000002;
constexpr std::uint32_t D3DPRESENT_INTERVAL_THREE = 0x00000004;
constexpr std::uint32_t D3DPRESENT_INTERVAL_FOUR = 0x00000008;
constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

enum VertexProcessingType : std::int32_t {
    SOFTWARE_VP = 0,
    HARDWARE_VP = 1,
    MIXED_VP = 2,
};

struct D3DDISPLAYMODE {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t RefreshRate = 0; // 0: unknown, the adapter's default
    D3DFORMAT Format = TQFMT_UNKNOWN;

    bool operator==(const D3DDISPLAYMODE&) const = default;
};

// Bits of the narrowest colour channel, of alpha, of depth and of stencil in a format.
using Tolvark::Platform::TQAlphaChannelBits;
using Tolvark::Platform::TQColorChannelBits;
using Tolvark::Platform::TQDepthBits;
using Tolvark::Platform::TQStencilBits;

// The swap interval (frames to wait, 0 = do not wait) of a presentation interval.
int TQSwapIntervalFromPresentInterval(std::uint32_t presentInterval);

} // namespace quarn
