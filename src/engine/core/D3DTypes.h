#pragma once
// The display vocabulary the engine shares with the settings dialog and the device: pixel
// formats, multisample types, presentation intervals and display modes, with the numbers the
// system has always stored and compared them by.
#include <cstdint>

namespace quarn {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
};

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
    D3DFORMAT Format = D3DFMT_UNKNOWN;

    bool operator==(const D3DDISPLAYMODE&) const = default;
};

// Bits of the narrowest colour channel, of alpha, of depth and of stencil in a format.
std::uint32_t TQColorChannelBits(D3DFORMAT format);
std::uint32_t TQAlphaChannelBits(D3DFORMAT format);
std::uint32_t TQDepthBits(D3DFORMAT format);
std::uint32_t TQStencilBits(D3DFORMAT format);

// The swap interval (frames to wait, 0 = do not wait) of a presentation interval.
int TQSwapIntervalFromPresentInterval(std::uint32_t presentInterval);

} // namespace quarn
