/*
 * Starts Core and the managers, ends each frame and takes everything down again. EndFrame draws
 * the frame-rate text into the still open scene, lets Core present, then reads the picture back
 * once for both the frame observer and the capture. Init either completes and sets m_bInitialised
 * or undoes its steps itself, because Shutdown, which the destructor also calls, does nothing
 * until that flag is set.
 */
#include "engine/Engine.h"

#include "Data/CTQString.h"
#include "Data/Color.h"
#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/EffectMaterialRecord.h"
#include "engine/font/Font2D.h"
#include "engine/material/MaterialManager.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/TextureManager.h"

namespace quarn {

Engine::Engine() = default;

Engine::~Engine()
{
    Shutdown();
}

HRESULT Engine::Init(SDL_Window* focusWindow, const D3DPresentParameters& parameters,
                     const VideoCaptureSettings* capture, ICaptureAudioSource* audio, std::string* error)
{
    Core& core = Core::Instance();
    if (core.TQInit(focusWindow, parameters) != S_OK) {
        core.TQShutdown();
        if (error) *error = "the graphics device could not be created";
        return E_FAIL;
    }
    core.TQSetDefaultStates();
    core.TQSetShaderDefaultConstants();
    TextureManager::Instance();
    MaterialManagerSingleton::Instance();
    ShaderManager::Instance();
    if (capture) {
        // The caller's picture size is replaced by the back buffer's, because EndFrame hands over
        // frames of that size.
        VideoCaptureSettings settings = *capture;
        settings.width = static_cast<int>(core.GetBackBufferWidth());
        settings.height = static_cast<int>(core.GetBackBufferHeight());
        std::string reason;
        m_pCapture = VideoCapture::Create(settings, audio, &reason);
        if (!m_pCapture) {
            Tolvark::IO::TQLogErrorNoThrow("[quarn][engine]: Video capture could not start: " + reason +
                                           "\r\n");
            if (error) *error = reason;
            m_bRecordingFailed = true;
            ShaderManager::Release();
            MaterialManagerSingleton::Release();
            TextureManager::Release();
            core.TQShutdown();
            return E_FAIL;
        }
    }
    CreateFont();
    ShaderManager::Instance().RegisterBuiltIns();
    EffectMaterialRecord::Register();
    m_bInitialised = true;
    return S_OK;
}

void Engine::CreateFont()
{
    // One sixtieth of the picture height: 1080 lines give 18, 720 give 12.
    const int height = static_cast<int>(Core::Instance().GetBackBufferHeight() / 60);
    try {
        m_pFont = std::make_unique<Font2D>();
        // A back buffer under 60 lines still gets a readable font rather than none.
        m_pFont->Create("Arial", height > 0 ? height : 1, 0, 1.0f);
    } catch (const Tolvark::Data::Exceptions::CTQException&) {
        // Logged by the font; the engine runs on without its text.
        m_pFont.reset();
    }
}

std::string Engine::FrameRateText() const
{
    return Tolvark::Data::CTQString::Format("%s %1.3f", "Fps:", static_cast<double>(m_fFrameRate)).Str();
}

void Engine::CountFrame()
{
    if (!m_bShowFrameRate) return;
    ++m_iFramesCounted;
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastRateUpdate).count();
    // The rate is renewed only after more than 200 ms, from all frames since the last renewal: 15
    // frames in 250 ms give 1000 / 250 * 15 = 60.
    if (elapsed > 200) {
        m_fFrameRate = 1000.0f / static_cast<float>(elapsed) * static_cast<float>(m_iFramesCounted);
        m_iFramesCounted = 0;
        m_lastRateUpdate = now;
    }
}

HRESULT Engine::EndFrame(SDL_Window* overrideWindow)
{
    Core& core = Core::Instance();
    // Has to come before TQEndRender, which closes the scene; the number shown is from earlier
    // frames, as CountFrame runs after the present.
    if (m_bShowFrameRate && m_pFont) m_pFont->DrawText(5, 5, Color(1, 1, 1, 1), FrameRateText(), 0);
    const HRESULT result = core.TQEndRender(true, overrideWindow);
    CountFrame();
    // From here on the result of TQEndRender is returned whatever the readback does. It is skipped
    // when nobody takes the picture, and its failure only drops this frame.
    if (!m_pCapture && !m_frameObserver) return result;
    if (core.TQReadBackBuffer(pallomir::gfx::ReadbackFormat::Bgra, m_readback) < 0) return result;
    const int width = static_cast<int>(core.GetBackBufferWidth());
    const int height = static_cast<int>(core.GetBackBufferHeight());
    if (m_frameObserver) m_frameObserver(m_readback, width, height);
    if (m_pCapture)
        m_pCapture->CaptureFrame(m_readback.data(), width, height, width * 4, CapturePixelFormat::BGRA32);
    return result;
}

void Engine::Shutdown()
{
    if (!m_bInitialised) return;
    // The font, the capture and the managers go while the device still exists; Core closes it
    // last.
    m_pFont.reset();
    m_pCapture.reset();
    TextureManager::Release();
    MaterialManagerSingleton::Release();
    ShaderManager::Release();
    Core::Instance().TQShutdown();
    m_bInitialised = false;
}

} // namespace quarn
