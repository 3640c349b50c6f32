#pragma once
// Plain value types of the graphics device: results, rectangles, matrices, materials,
// lights, vertex elements and presentation parameters, laid out as the engine's data
// (scene files, effect parameters) expects them.
#include "platform/gfx/GfxEnums.h"

#include <cstdint>

namespace pallomir::gfx {

using HResult = int32_t;
inline constexpr HResult S_OK_RESULT = 0;
inline constexpr HResult E_FAIL_RESULT = int32_t(0x80004005u);
inline constexpr HResult E_OUTOFMEMORY_RESULT = int32_t(0x8007000Eu);
inline constexpr HResult ERR_INVALIDCALL = int32_t(0x8876086Cu);
inline constexpr HResult ERR_NOTAVAILABLE = int32_t(0x8876086Au);
inline constexpr bool Succeeded(HResult r)
{
    return r >= 0;
}

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Viewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// Row-vector convention: a point is transformed as v * M, rows laid out one after another.
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix Identity() { return Matrix{}; }
    Matrix operator*(const Matrix& rhs) const;
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0;
};

struct Light {
    uint32_t type = LIGHT_DIRECTIONAL;
    ColorValue diffuse{1, 1, 1, 0};
    ColorValue specular;
    ColorValue ambient;
    Vector3 position;
    Vector3 direction{0, 0, 1};
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0;
    float attenuation1 = 0;
    float attenuation2 = 0;
    float theta = 0;
    float phi = 0;
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = DECLTYPE_FLOAT3;
    uint8_t method = DECLMETHOD_DEFAULT;
    uint8_t usage = DECLUSAGE_POSITION;
    uint8_t usageIndex = 0;
};
// Terminates an element list.
inline constexpr VertexElement kDeclEnd{0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};

inline constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

struct PresentParameters {
    uint32_t backBufferWidth = 640;
    uint32_t backBufferHeight = 480;
    uint32_t backBufferFormat = TQFMT_X8R8G8B8;
    uint32_t multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    uint32_t autoDepthStencilFormat = TQFMT_D24S8;
    uint32_t presentationInterval = 0;
};

struct SurfaceDesc {
    uint32_t format = TQFMT_UNKNOWN;
    uint32_t usage = 0;
    uint32_t pool = POOL_DEFAULT;
    uint32_t multiSampleType = MULTISAMPLE_NONE;
    uint32_t multiSampleQuality = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// A packed 32-bit colour: alpha in the high byte, then red, green, blue.
constexpr uint32_t ColorArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

} // namespace pallomir::gfx
