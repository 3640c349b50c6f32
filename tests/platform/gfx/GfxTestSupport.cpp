/*
 * Creates offscreen devices, builds simple quads and textures, draws them and turns the result
 * into single pixels or a golden-image verdict. A usual path runs from MakeDevice through
 * PixelRect and DrawStrip to ReadBack, whose bytes PixelAt decodes and ColorDistance compares.
 * Byte order matters: ReadBack delivers BGRA, as PixelAt expects, while MatchesGolden takes RGBA,
 * the order of the PNG routines.
 */
#include "GfxTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

namespace pallomir::gfx::test {

// The environment variable must be set before the context is created, because Mesa reads it while
// choosing a driver; it then stays set for the whole process. Any failure to get a context returns
// null, with the reason in error if the caller passed one.
std::unique_ptr<Device> MakeDevice(uint32_t width, uint32_t height, uint32_t samples, std::string* error)
{
    // The software rasteriser gives the same pictures on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::string reason;
    auto context = CreateOffscreenContext(&reason);
    if (!context) {
        if (error) *error = reason;
        return nullptr;
    }
    PresentParameters params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = TQFMT_A8R8G8B8;
    params.multiSampleType = samples;
    return Device::Create(std::move(context), params, error ? error : &reason);
}

std::vector<TlVertex> PixelRect(float x0, float y0, float x1, float y1, uint32_t color, float u0, float v0,
                                float u1, float v1)
{
    // Direct3D 9 puts pixel centres on whole coordinates, so pixel 0 spans -0.5 to 0.5. An x range
    // of 0 to 4 becomes -0.5 to 3.5 and covers columns 0 to 3.
    return {{x0 - 0.5f, y0 - 0.5f, 0, 1, color, u0, v0},
            {x1 - 0.5f, y0 - 0.5f, 0, 1, color, u1, v0},
            {x0 - 0.5f, y1 - 0.5f, 0, 1, color, u0, v1},
            {x1 - 0.5f, y1 - 0.5f, 0, 1, color, u1, v1}};
}

void DrawStrip(Device& device, const std::vector<TlVertex>& vertices)
{
    // A strip of n vertices holds n - 2 triangles, 2 for a quad. The list needs at least three
    // vertices, since the unsigned subtraction wraps below two.
    device.SetFVF(kTlFvf);
    device.DrawPrimitiveUP(PT_TRIANGLESTRIP, uint32_t(vertices.size() - 2), vertices.data(),
                           sizeof(TlVertex));
}

std::unique_ptr<Texture> MakeTexture(Device& device, uint32_t width, uint32_t height,
                                     const std::vector<uint32_t>& texels, uint32_t format)
{
    auto texture = device.CreateTexture(width, height, 1, 0, format, POOL_MANAGED);
    if (!texture) return nullptr;
    LockedRect locked;
    if (!Succeeded(texture->LockRect(0, &locked, nullptr, 0))) return nullptr;
    // Rows are copied one by one because the pitch may exceed width * 4. The format must use four
    // bytes per texel, and texels must hold width * height entries.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch), &texels[y * width],
                    width * 4);
    texture->UnlockRect(0);
    return texture;
}

uint32_t PixelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y)
{
    // Rows are tightly packed, so pixel (6, 4) at width 8 starts at byte (4 * 8 + 6) * 4 = 152.
    // The coordinates are not checked.
    const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    return ColorArgb(p[3], p[2], p[1], p[0]);
}

std::vector<uint8_t> ReadBack(Device& device)
{
    std::vector<uint8_t> pixels;
    device.ReadBackBuffer(ReadbackFormat::Bgra, &pixels);
    // Every GL call the device made so far was accepted.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return pixels;
}

int ColorDistance(uint32_t a, uint32_t b)
{
    // The result is the largest channel difference, not a sum: 0x80FF8000 against 0x80FD8001 gives
    // 2.
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

bool MatchesGolden(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                   int tolerance, std::string* message)
{
    const std::filesystem::path golden =
        std::filesystem::path(PALLOMIR_SOURCE_DIR) / "tests/golden" / (name + ".png");
    const int stride = int(width * 4);
    // The variable's mere presence counts, whatever its value. Nothing is compared in such a run,
    // and the picture is reported as matching.
    if (std::getenv("PALLOMIR_UPDATE_GOLDEN")) {
        stbi_write_png(golden.c_str(), int(width), int(height), 4, rgba.data(), stride);
        return true;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* expected = stbi_load(golden.c_str(), &w, &h, &channels, 4);
    // The loop below indexes the loaded image by the size of rgba, so the dimensions have to agree
    // before it may run.
    bool ok = expected && uint32_t(w) == width && uint32_t(h) == height;
    std::vector<uint8_t> diff(rgba.size(), 0);
    int worst = 0, differing = 0;
    if (ok) {
        for (size_t i = 0; i < rgba.size(); i += 4) {
            int pixelWorst = 0;
            for (int c = 0; c < 4; ++c)
                pixelWorst = std::max(pixelWorst, std::abs(int(rgba[i + c]) - int(expected[i + c])));
            worst = std::max(worst, pixelWorst);
            // A pixel counts once, by its worst channel, and a difference equal to the tolerance
            // still passes.
            if (pixelWorst > tolerance) ++differing;
            // Differences are shown eight times stronger: 3 becomes 24, and 32 or more becomes
            // 255. Pixels within the tolerance come out grey, those beyond it red.
            const uint8_t shade = uint8_t(std::min(255, pixelWorst * 8));
            diff[i] = shade;
            diff[i + 1] = pixelWorst > tolerance ? 0 : shade;
            diff[i + 2] = pixelWorst > tolerance ? 0 : shade;
            diff[i + 3] = 255;
        }
        ok = differing == 0;
    }
    if (expected) stbi_image_free(expected);
    if (ok) return true;
    const std::filesystem::path out = std::filesystem::path(PALLOMIR_BINARY_DIR) / "golden-failures";
    std::filesystem::create_directories(out);
    const std::filesystem::path actual = out / (name + ".actual.png");
    const std::filesystem::path difference = out / (name + ".diff.png");
    stbi_write_png(actual.c_str(), int(width), int(height), 4, rgba.data(), stride);
    stbi_write_png(difference.c_str(), int(width), int(height), 4, diff.data(), stride);
    if (message)
        *message = (w ? std::to_string(differing) + " pixels differ by more than " +
                            std::to_string(tolerance) + " (worst " + std::to_string(worst) + ")"
                      : std::string("golden image missing or unreadable")) +
                   "; see " + actual.string() + " and " + difference.string();
    return false;
}

} // namespace pallomir::gfx::test
