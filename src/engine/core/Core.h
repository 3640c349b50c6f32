#pragma once
// The engine's only path to the graphics device. It creates the device from the present
// parameters, owns the back buffer's record and a table of render targets, filters redundant
// state changes through the StateCache, and wraps begin, clear, end and present with the
// engine's rules: one scene at a time, and the back buffer letterboxed to a 16:10 picture.
// Failures are logged and reported by return value; nothing here throws.
#include "Data/CTQSingleton.h"
#include "engine/core/CoreRenderTarget.h"
#include "engine/core/D3DPresentParameters.h"
#include "engine/core/DisplayEnumeration.h"
#include "engine/core/StateCache.h"
#include "engine/core/VertexStreamSet.h"
#include "platform/gfx/Device.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace quarn {

class Core : public Tolvark::Common::CTQSingleton<Core, 0> {
public:
    static constexpr int kRenderTargetSlots = 100;
    static constexpr float kPictureAspect = 1.6f;

    Core() = default;
    ~Core() override;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Start-up and shut-down.
    HRESULT TQPreInit();
    // A null window gives an offscreen device (no display, or recording without one).
    HRESULT TQInit(SDL_Window* focusWindow, const D3DPresentParameters& parameters);
    void TQShutdown();
    bool IsInitialised() const { return static_cast<bool>(m_pDevice); }

    // Frame.
    HRESULT TQBeginRender(bool clear);
    HRESULT TQEndRender(bool present, SDL_Window* overrideWindow);
    HRESULT TQClear(std::uint32_t flags, std::uint32_t color, float z);
    HRESULT TQSetViewport(bool letterbox, int x, int y, int width, int height);
    HRESULT TQSetRenderTarget(CoreRenderTarget* target, bool clear);
    // The slot (1..99) of the new target, or E_FAIL.
    HRESULT TQCreateRenderTarget(std::uint32_t width, std::uint32_t height, bool withDepth);
    CoreRenderTarget* GetRenderTarget(int slot) const;
    void ReleaseRenderTarget(int slot);

    // States: stored, sent at the next flush. Samplers beyond the cached stages (8 ... 15,
    // and the vertex samplers 257 ... 260 that effects use) go to the device at once, and so
    // do their textures.
    void TQSetRenderState(std::uint32_t state, std::uint32_t value);
    void TQSetTextureStageState(std::uint32_t stage, std::uint32_t state, std::uint32_t value);
    void TQSetSamplerState(std::uint32_t sampler, std::uint32_t state, std::uint32_t value);
    void TQSetStreamSource(std::uint32_t stream, pallomir::gfx::VertexBuffer* buffer, std::uint32_t stride);
    void TQSetIndices(pallomir::gfx::IndexBuffer* buffer);
    // Forgets a buffer that goes away wherever it is bound or about to be: a new buffer made
    // at the same address would otherwise be taken for the old one and never bound.
    void TQForgetBuffer(const pallomir::gfx::VertexBuffer* buffer);
    void TQForgetBuffer(const pallomir::gfx::IndexBuffer* buffer);
    HRESULT TQFlushStates();
    HRESULT TQSetDefaultStates();
    HRESULT TQSetShaderDefaultConstants();
    HRESULT TQSetTexture(std::uint32_t stage, pallomir::gfx::Texture* texture);
    HRESULT TQSetWorld(const pallomir::gfx::Matrix& matrix);
    HRESULT TQSetView(const pallomir::gfx::Matrix& matrix);
    HRESULT TQSetProjection(const pallomir::gfx::Matrix& matrix);
    // Any transform by the device's number (2 view, 3 projection, 16 + n texture n, 256 + n
    // world n); world 0, view and projection are kept as TQSetWorld, TQSetView and
    // TQSetProjection keep them.
    HRESULT TQSetTransform(std::uint32_t state, const pallomir::gfx::Matrix& matrix);
    // Failure: "[quarn][core]: Could not set material!!!" in the error log.
    HRESULT TQSetMaterial(const pallomir::gfx::Material& material);
    const pallomir::gfx::Matrix& GetWorld() const { return m_world; }
    const pallomir::gfx::Matrix& GetView() const { return m_view; }
    const pallomir::gfx::Matrix& GetProjection() const { return m_projection; }
    HRESULT TQDrawIndexed(int baseVertex, std::uint32_t minIndex, std::uint32_t vertexCount,
                          std::uint32_t startIndex, std::uint32_t primitiveCount);

    // Resources and fixed-function state; failures are logged and give null or the result.
    std::unique_ptr<pallomir::gfx::Texture> TQCreateTexture(std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t levels, std::uint32_t format);
    std::unique_ptr<pallomir::gfx::Texture> TQCreateCubeTexture(std::uint32_t edge, std::uint32_t levels);
    HRESULT TQStretchBlit(pallomir::gfx::Surface* source, const pallomir::gfx::Rect* sourceRect,
                          pallomir::gfx::Surface* dest);
    HRESULT TQSetLight(std::uint32_t index, const pallomir::gfx::Light& light);
    HRESULT TQEnableLight(std::uint32_t index, bool enable);
    HRESULT TQSetFVF(std::uint32_t fvf);
    HRESULT TQSetVertexDeclaration(pallomir::gfx::VertexDeclaration* declaration);
    std::unique_ptr<pallomir::gfx::Shader> TQCreateVertexShader(const std::string& program);
    std::unique_ptr<pallomir::gfx::Shader> TQCreatePixelShader(const std::string& program);
    HRESULT TQSetVertexShader(pallomir::gfx::Shader* shader);
    HRESULT TQSetPixelShader(pallomir::gfx::Shader* shader);
    HRESULT TQSetVSConstantFloat(std::uint32_t start, const float* data, std::uint32_t count);
    HRESULT TQSetVSConstantInt(std::uint32_t start, const std::int32_t* data, std::uint32_t count);
    HRESULT TQSetVSConstantBool(std::uint32_t start, const std::int32_t* data, std::uint32_t count);
    HRESULT TQSetPSConstantFloat(std::uint32_t start, const float* data, std::uint32_t count);
    HRESULT TQSetPSConstantInt(std::uint32_t start, const std::int32_t* data, std::uint32_t count);
    HRESULT TQSetPSConstantBool(std::uint32_t start, const std::int32_t* data, std::uint32_t count);

    // The shared vertex streams: fixed geometry appended once, per-frame geometry reserved.
    VertexStreamSet* GetStaticStreams() const { return m_pStaticStreams.get(); }
    VertexStreamSet* GetDynamicStreams() const { return m_pDynamicStreams.get(); }

    // The presented picture (the back buffer), rows top first, 4 bytes a pixel.
    HRESULT TQReadBackBuffer(pallomir::gfx::ReadbackFormat format, std::vector<std::uint8_t>& pixels);

    // Accessors.
    pallomir::gfx::Device* GetDevice() const { return m_pDevice.get(); }
    DisplayEnumeration& GetEnumeration() { return m_enumeration; }
    const D3DPresentParameters& GetPresentParameters() const { return m_presentParameters; }
    std::uint32_t GetBackBufferWidth() const { return m_uWidth; }
    std::uint32_t GetBackBufferHeight() const { return m_uHeight; }
    bool IsFullScreen() const { return m_bFullScreen; }
    CoreRenderTarget* GetBackBufferTarget() const { return m_pBackBuffer; }
    CoreRenderTarget* GetCurrentTarget() const { return m_pCurrentTarget; }
    const pallomir::gfx::Viewport& GetViewport() const { return m_viewport; }
    VertexProcessingType GetVertexProcessing() const { return m_vertexProcessing; }
    HRESULT GetLastResult() const { return m_lastResult; }
    bool IsInScene() const { return m_bInScene; }
    StateCache& GetStateCache() { return m_stateCache; }

    void SetAspectRatio(float aspect) { m_fAspectRatio = aspect; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    void SetMultiThreaded(bool on) { m_bMultiThreaded = on; }
    void SetEditorMode(bool on) { m_bEditorMode = on; }
    bool IsEditorMode() const { return m_bEditorMode; }
    void SetClearColor(std::uint32_t argb) { m_uClearColor = argb; }
    // The eye point of the camera that animated last; shaders and effect materials read it.
    void SetCameraPosition(const pallomir::gfx::Vector3& eye) { m_cameraPosition = eye; }
    const pallomir::gfx::Vector3& GetCameraPosition() const { return m_cameraPosition; }
    std::uint32_t GetClearColor() const { return m_uClearColor; }

    // How many state and stream calls the flushes have sent to the device so far.
    std::uint64_t GetDeviceStateCalls() const { return m_uDeviceStateCalls; }

private:
    HRESULT Track(HRESULT result) { return m_lastResult = result; }
    HRESULT CreateBackBufferRecord();
    void LogProgress(const char* text);
    void LogFailure(const char* text);

    DisplayEnumeration m_enumeration;
    std::unique_ptr<pallomir::gfx::Device> m_pDevice;
    SDL_Window* m_pFocusWindow = nullptr;
    D3DPresentParameters m_presentParameters;
    std::uint32_t m_uWidth = 0;
    std::uint32_t m_uHeight = 0;
    bool m_bFullScreen = false;
    VertexProcessingType m_vertexProcessing = static_cast<VertexProcessingType>(-1);
    bool m_bMultiThreaded = false;
    bool m_bEditorMode = false;
    float m_fAspectRatio = 4.0f / 3.0f;
    std::uint32_t m_uClearColor = 0;
    bool m_bInScene = false;
    HRESULT m_lastResult = S_OK;
    pallomir::gfx::Viewport m_viewport;
    pallomir::gfx::Matrix m_world, m_view, m_projection;
    pallomir::gfx::Vector3 m_cameraPosition;

    std::array<std::unique_ptr<CoreRenderTarget>, kRenderTargetSlots> m_targets;
    CoreRenderTarget* m_pBackBuffer = nullptr;
    CoreRenderTarget* m_pCurrentTarget = nullptr;

    StateCache m_stateCache;
    pallomir::gfx::Texture* m_stageTextures[StateCache::kStages] = {};
    // Bindings compare by the buffer's serial as well as its address: a buffer freed without
    // TQForgetBuffer and another made at its address must not pass for bound.
    struct StreamBinding {
        pallomir::gfx::VertexBuffer* buffer = nullptr;
        std::uint32_t stride = 0;
        std::uint64_t serial = 0;
        bool operator==(const StreamBinding&) const = default;
    };
    struct IndexBinding {
        pallomir::gfx::IndexBuffer* buffer = nullptr;
        std::uint64_t serial = 0;
        bool operator==(const IndexBinding&) const = default;
    };
    StreamBinding m_pendingStreams[8];
    StreamBinding m_boundStreams[8];
    IndexBinding m_pendingIndices;
    IndexBinding m_boundIndices;
    std::uint64_t m_uDeviceStateCalls = 0;
    std::unique_ptr<VertexStreamSet> m_pStaticStreams;
    std::unique_ptr<VertexStreamSet> m_pDynamicStreams;
};

} // namespace quarn
