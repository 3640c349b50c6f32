/*
 * Runs single frames of the engine without a window and hands them back as packed ARGB pictures
 * that tests can probe by pixel or compare with golden images. A scene drives process-wide
 * singletons, so one scene should exist at a time, and Started() has to be checked before Frame.
 * Frame packs the bytes it reads back into texels; Rgba unpacks texels again, for WritePng as well
 * as for the golden images. Parameters set through SetParameter before Frame show in its picture.
 */
#include "OverlayScene.h"
#include "support/OffscreenParameters.h"

#include "DemoSys/CTQParam.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "DemoSys/IAnimatable.h"
#include "engine/core/Core.h"
#include "engine/resources/RenderTargetStack.h"
#include "engine/resources/TextureManager.h"

#include <algorithm>
#include <cstdlib>
#include <stb_image_write.h>

namespace pallomir::test {

Picture Quadrants(std::uint32_t size)
{
    Picture picture{size, size, std::vector<std::uint32_t>(size * size)};
    // An odd size gives its extra row and column to the lower and right quadrants.
    const std::uint32_t half = size / 2;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x)
            picture.texels[y * size + x] =
                y < half ? (x < half ? 0xFFFF0000u : 0xFF00FF00u) : (x < half ? 0xFF0000FFu : 0xFFFFFFFFu);
    return picture;
}

void WritePng(const std::string& name, const Picture& picture)
{
    const std::vector<std::uint8_t> rgba = OverlayScene::Rgba(picture);
    stbi_write_png(name.c_str(), int(picture.width), int(picture.height), 4, rgba.data(),
                   int(picture.width * 4));
}

OverlayScene::OverlayScene(std::uint32_t width, std::uint32_t height, float displayAspect,
                           std::uint32_t clearColor)
    : m_uWidth(width), m_uHeight(height)
{
    // The software rasteriser draws the same picture on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const quarn::D3DPresentParameters parameters = pallomir::test::OffscreenParameters(width, height);
    quarn::Core& core = quarn::Core::Instance();
    core.SetAspectRatio(displayAspect);
    // A failed start leaves m_bStarted false and skips the steps that need a running core.
    if (core.TQInit(nullptr, parameters) != quarn::S_OK) return;
    core.TQSetDefaultStates();
    core.SetClearColor(clearColor);
    quarn::TextureManager::Instance();
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().Reset();
    m_bStarted = true;
}

OverlayScene::~OverlayScene()
{
    // Targets left on the stack are popped and the textures released while the core is still up.
    // This runs after a failed start too, since the constructor returns normally.
    while (quarn::TQGetTopRenderTarget())
        quarn::TQPopRenderTarget();
    quarn::TextureManager::Release();
    quarn::Core::Instance().TQShutdown();
}

Picture OverlayScene::Frame(const std::vector<Tolvark::DemoSys::IEntity*>& entities, int timeMs)
{
    quarn::Core& core = quarn::Core::Instance();
    core.TQBeginRender(true);
    for (Tolvark::DemoSys::IEntity* entity : entities)
        entity->Update(&timeMs);
    core.TQEndRender(false, nullptr);
    std::vector<std::uint8_t> bgra;
    core.TQReadBackBuffer(pallomir::gfx::ReadbackFormat::Bgra, bgra);
    // Zero-filled, so texels beyond a short read-back stay 0.
    Picture picture{m_uWidth, m_uHeight, std::vector<std::uint32_t>(m_uWidth * m_uHeight)};
    // Blue comes first in memory: the bytes 00 00 FF FF become 0xFFFF0000, opaque red.
    for (std::size_t i = 0; i < picture.texels.size() && i * 4 + 3 < bgra.size(); ++i)
        picture.texels[i] = std::uint32_t(bgra[i * 4]) | std::uint32_t(bgra[i * 4 + 1]) << 8 |
                            std::uint32_t(bgra[i * 4 + 2]) << 16 | std::uint32_t(bgra[i * 4 + 3]) << 24;
    return picture;
}

std::vector<std::uint8_t> OverlayScene::Rgba(const Picture& picture)
{
    std::vector<std::uint8_t> rgba(picture.texels.size() * 4);
    for (std::size_t i = 0; i < picture.texels.size(); ++i) {
        const std::uint32_t c = picture.texels[i];
        // 0xFF336699 becomes the bytes 33 66 99 FF, whatever the byte order of the machine.
        rgba[i * 4] = std::uint8_t(c >> 16);
        rgba[i * 4 + 1] = std::uint8_t(c >> 8);
        rgba[i * 4 + 2] = std::uint8_t(c);
        rgba[i * 4 + 3] = std::uint8_t(c >> 24);
    }
    return rgba;
}

void SetParameter(Tolvark::DemoSys::IEntity& entity, const char* name, const char* value)
{
    Tolvark::DemoSys::CTQParam* param = entity.GetAnimatable()->GetParamByName(name);
    param->GetObj()->FromString(value);
    // The text alone changes the stored value; the notification makes the entity act on it.
    param->Notify();
}

int Distance(std::uint32_t a, std::uint32_t b)
{
    // The largest channel difference counts, alpha included: 0xFF19334C against 0xBF19334C gives
    // 64.
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

} // namespace pallomir::test
