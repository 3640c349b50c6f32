#pragma once
// Helpers for device tests: an offscreen device on the software rasteriser, vertices in the
// layouts the engine uses, readback access and golden-image comparison.
#include "platform/gfx/Device.h"

#include <memory>
#include <string>
#include <vector>

namespace pallomir::gfx::test {

// Pre-transformed vertex with colour and one texture coordinate (FVF XYZRHW|DIFFUSE|TEX1).
struct TlVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
inline constexpr uint32_t kTlFvf = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;

// Untransformed vertex with colour and one texture coordinate (FVF XYZ|DIFFUSE|TEX1).
struct LVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
inline constexpr uint32_t kLFvf = FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;

std::unique_ptr<Device> MakeDevice(uint32_t width, uint32_t height, uint32_t samples = 0,
                                   std::string* error = nullptr);

// A screen rectangle [x0, x1) x [y0, y1) of pixels as a triangle strip, with the
// half-pixel shift that covers exactly those pixels.
std::vector<TlVertex> PixelRect(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0,
                                float v0 = 0, float u1 = 1, float v1 = 1);
void DrawStrip(Device& device, const std::vector<TlVertex>& vertices);

// A texture filled from 32-bit ARGB texels, rows top first.
std::unique_ptr<Texture> MakeTexture(Device& device, uint32_t width, uint32_t height,
                                     const std::vector<uint32_t>& texels, uint32_t format = TQFMT_A8R8G8B8);

// Pixel (x, y) of a BGRA readback as 32-bit ARGB.
uint32_t PixelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y);
std::vector<uint8_t> ReadBack(Device& device);

// Per-channel distance of two ARGB colours.
int ColorDistance(uint32_t a, uint32_t b);

// Compares an RGBA picture with tests/golden/<name>.png. On failure writes
// <build>/golden-failures/<name>.actual.png and .diff.png and explains in message.
// With PALLOMIR_UPDATE_GOLDEN set, writes the golden file instead.
bool MatchesGolden(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                   int tolerance, std::string* message);

} // namespace pallomir::gfx::test
