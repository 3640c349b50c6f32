#pragma once
// The graphics device: the operations and semantics the engine core expects of a Direct3D 9
// device, on OpenGL 3.3 core. States are stored when set and turned into GL state lazily,
// at the next draw or clear; filtering of redundant state calls is the engine core's job.
//
// Conventions it keeps:
// - every picture (back buffer, render targets, texture levels) is stored top row first;
//   rendering is flipped vertically so that a render target sampled as a texture reads the
//   right way up, and presenting flips once more;
// - pre-transformed vertices are in pixel coordinates whose integer values are pixel
//   centres, and programs see the matching half-pixel offset;
// - clip-space depth runs from 0 to w; the front face is the clockwise one on screen.
#include "platform/gfx/FixedFunction.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GpuBuffer.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/ShaderInterface.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexDeclaration.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pallomir::gfx {

struct GlProgram;

struct DeviceCaps {
    int maxSamples = 0;
    int maxTextureSize = 0;
    float maxAnisotropy = 1.0f;
    bool compressedDxt = false;
    uint32_t maxTextureStages = kMaxTextureStages;
    uint32_t maxActiveLights = kFixedLightCount;
    uint32_t maxVertexShaderConst = kFloatConstantCount;
};

// Pixel layout of a readback.
enum class ReadbackFormat {
    Bgra, // 4 bytes a pixel: blue, green, red, alpha (the layout of 32-bit ARGB)
    Bgr,  // 3 bytes a pixel: blue, green, red (the layout of 24-bit video frames)
    Rgba, // 4 bytes a pixel: red, green, blue, alpha (the layout image files use)
};

class Device {
public:
    // Makes the device on a context (offscreen or on a window). Null with a reason in error.
    static std::unique_ptr<Device> Create(std::unique_ptr<GlContext> context, const PresentParameters& params,
                                          std::string* error);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Presentation parameters as obtained (multiSampleType holds the sample count in use,
    // which may be lower than the one asked for).
    const PresentParameters& Parameters() const { return m_params; }
    const DeviceCaps& Caps() const { return m_caps; }
    const std::string& LastError() const { return m_lastError; }
    GlContext& Context() { return *m_context; }

    // Frame.
    HResult BeginScene();
    HResult EndScene();
    HResult Present();
    HResult Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil);
    HResult SetViewport(const Viewport& viewport);
    HResult GetViewport(Viewport* viewport) const;
    HResult SetScissorRect(const Rect& rect);

    // Surfaces and targets.
    Surface* GetBackBuffer() { return m_backBuffer.get(); }
    Surface* GetAutoDepthStencil() { return m_autoDepth.get(); }
    std::unique_ptr<Surface> CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format,
                                                uint32_t multiSample, uint32_t quality, bool lockable);
    std::unique_ptr<Surface> CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                       uint32_t multiSample, uint32_t quality, bool discard);
    HResult SetRenderTarget(uint32_t index, Surface* surface);
    Surface* GetRenderTarget(uint32_t index) const { return index < 4 ? m_renderTargets[index] : nullptr; }
    HResult SetDepthStencilSurface(Surface* surface);
    Surface* GetDepthStencilSurface() const { return m_depthStencil; }
    HResult StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                        uint32_t filter);
    // Reads a colour surface (multisampled ones are resolved), rows top first.
    HResult ReadSurface(Surface* surface, ReadbackFormat format, std::vector<uint8_t>* pixels);
    HResult ReadBackBuffer(ReadbackFormat format, std::vector<uint8_t>* pixels)
    {
        return ReadSurface(m_backBuffer.get(), format, pixels);
    }
    // Fills a rectangle of a colour surface (the whole surface without one) with a colour,
    // regardless of viewport, scissor and write masks.
    HResult ColorFill(Surface* surface, const Rect* rect, uint32_t color);
    // Copies a render target into a lockable texture level of the same size and format.
    HResult GetRenderTargetData(Surface* renderTarget, Surface* dest);

    // Resources.
    std::unique_ptr<Texture> CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                           uint32_t format, uint32_t pool);
    std::unique_ptr<Texture> CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                               uint32_t format, uint32_t pool);
    std::unique_ptr<VertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                     uint32_t pool);
    std::unique_ptr<IndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                                   uint32_t pool);
    std::unique_ptr<VertexDeclaration> CreateVertexDeclaration(const VertexElement* elements);
    std::unique_ptr<Shader> CreateVertexShader(const std::string& glsl, const Shader::Options& options = {});
    std::unique_ptr<Shader> CreatePixelShader(const std::string& glsl, const Shader::Options& options = {});

    // States.
    HResult SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const
    {
        return state < kRenderStateCount ? m_renderStates[state] : 0;
    }
    HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
    HResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    uint32_t GetSamplerState(uint32_t sampler, uint32_t type) const;
    HResult SetTexture(uint32_t stage, Texture* texture);
    Texture* GetTexture(uint32_t stage) const
    {
        return SamplerSlot(stage) < kSamplerSlots ? m_textures[SamplerSlot(stage)] : nullptr;
    }
    HResult SetTransform(uint32_t state, const Matrix& matrix);
    HResult GetTransform(uint32_t state, Matrix* matrix) const;
    HResult SetMaterial(const Material& material);
    const Material& GetMaterial() const { return m_material; }
    HResult SetLight(uint32_t index, const Light& light);
    HResult LightEnable(uint32_t index, bool enable);
    HResult GetLight(uint32_t index, Light* light) const;
    bool GetLightEnable(uint32_t index) const;
    HResult SetFVF(uint32_t fvf);
    uint32_t GetFVF() const { return m_fvf; }
    HResult SetVertexDeclaration(VertexDeclaration* declaration);
    VertexDeclaration* GetVertexDeclaration() const { return m_declaration; }
    HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    HResult GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* offset, uint32_t* stride) const;
    HResult SetIndices(IndexBuffer* buffer);
    HResult SetVertexShader(Shader* shader);
    HResult SetPixelShader(Shader* shader);
    Shader* GetVertexShader() const { return m_vertexShader; }
    Shader* GetPixelShader() const { return m_pixelShader; }

    // Constant registers.
    HResult SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count);
    HResult SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    HResult SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    HResult SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count);
    HResult SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    HResult SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    HResult GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) const;
    HResult GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) const;

    // Drawing.
    HResult DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount);
    HResult DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount);
    HResult DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride);
    HResult DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t primitiveCount, const void* indices, uint32_t indexFormat,
                                   const void* vertices, uint32_t stride);

    // Number of distinct programs made so far (fixed-function variants included).
    size_t ProgramCount() const { return m_programs.size(); }

    // Called by resources.
    void RegisterResource(Resource* resource) { m_resources.insert(resource); }
    void ForgetResource(const Resource* resource);
    void ForgetShader(unsigned id);
    void BufferStorageChanged(const GpuBuffer* buffer);

private:
    struct Stream {
        VertexBuffer* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t stride = 0;
    };
    struct LightSlot {
        Light light;
        bool enabled = false;
    };
    struct ProgramEntry {
        std::unique_ptr<GlProgram> program;
        unsigned vertexId = 0;
        unsigned pixelId = 0;
    };
    enum DirtyBits : uint32_t {
        DIRTY_FRAMEBUFFER = 1u << 0,
        DIRTY_VIEWPORT = 1u << 1,
        DIRTY_BLEND = 1u << 2,
        DIRTY_DEPTH = 1u << 3,
        DIRTY_STENCIL = 1u << 4,
        DIRTY_RASTER = 1u << 5,
        DIRTY_PROGRAM = 1u << 6,
        DIRTY_TEXTURES = 1u << 7,
        DIRTY_SAMPLERS = 1u << 8,
        DIRTY_INPUT = 1u << 9,
        DIRTY_VS_CONSTANTS = 1u << 10,
        DIRTY_PS_CONSTANTS = 1u << 11,
        DIRTY_ALL = 0xFFFFFFFFu,
    };

    Device(std::unique_ptr<GlContext> context, const PresentParameters& params);
    bool Initialise(std::string* error);
    bool CreateBackBuffer(std::string* error);
    void SetDefaultStates();
    HResult Fail(HResult result, const std::string& text);

    // State application (DeviceApply.cpp).
    bool PrepareDraw();
    bool ApplyFramebuffer();
    void ApplyViewport();
    void ApplyBlend();
    void ApplyDepth();
    void ApplyStencil();
    void ApplyRaster();
    void ApplyTextures();
    void ApplySamplers();
    bool ApplyProgram();
    void ApplyProgramUniforms();
    void ApplyFixedUniforms();
    void ApplyConstants();
    bool ApplyVertexInput(unsigned overrideBuffer, uint32_t overrideStride);
    VertexDeclaration* ActiveDeclaration();
    FixedVertexKey BuildFixedVertexKey(const VertexDeclaration& declaration, int stages) const;
    FixedPixelKey BuildFixedPixelKey() const;
    GlProgram* FindProgram();
    unsigned FixedShaderObject(unsigned type, std::string_view key, const std::string& source);
    void MarkRenderState(uint32_t state);
    void MarkConstants(int block, const void* first, size_t bytes);

    // Blits and readback (DeviceSurfaces.cpp).
    bool BindSurfaceFramebuffer(unsigned target, unsigned framebuffer, Surface* surface);
    unsigned ResolvedReadFramebuffer(Surface* surface, unsigned* resolveRenderbuffer);

    std::unique_ptr<GlContext> m_context;
    PresentParameters m_params;
    DeviceCaps m_caps;
    std::string m_lastError;
    bool m_inScene = false;

    std::unique_ptr<Surface> m_backBuffer;
    std::unique_ptr<Surface> m_autoDepth;
    Surface* m_renderTargets[4] = {};
    Surface* m_depthStencil = nullptr;
    Surface* m_activeDepth = nullptr; // the depth surface attached for drawing
    Viewport m_viewport;
    Rect m_scissor;

    uint32_t m_renderStates[kRenderStateCount] = {};
    uint32_t m_stageStates[kMaxTextureStages][kTextureStageStateCount] = {};
    uint32_t m_samplerStates[kSamplerSlots][kSamplerStateCount] = {};
    Texture* m_textures[kSamplerSlots] = {};
    Matrix m_world, m_view, m_projection;
    Matrix m_textureTransforms[kMaxTextureStages];
    Material m_material;
    std::map<uint32_t, LightSlot> m_lights;
    uint32_t m_fvf = 0;
    VertexDeclaration* m_declaration = nullptr;
    std::unordered_map<uint32_t, std::unique_ptr<VertexDeclaration>> m_fvfDeclarations;
    Stream m_streams[8];
    IndexBuffer* m_indices = nullptr;
    Shader* m_vertexShader = nullptr;
    Shader* m_pixelShader = nullptr;
    ConstantBlock m_vsConstants;
    ConstantBlock m_psConstants;
    // Bytes of each constant block changed since the last upload.
    struct ConstantRange {
        size_t begin = 0;
        size_t end = sizeof(ConstantBlock);
    };
    ConstantRange m_constantRanges[2];

    // GL objects and what was last applied. GL names and enums are held as unsigned (what
    // GLuint and GLenum are), so that this header needs no GL declarations.
    uint32_t m_dirty = DIRTY_ALL;
    unsigned m_vao = 0;
    unsigned m_drawFramebuffer = 0;
    unsigned m_blitFramebuffers[3] = {};
    unsigned m_samplers[kSamplerSlots] = {};
    unsigned m_dummyTextures[2] = {};
    unsigned m_constantBuffers[2] = {};
    unsigned m_streamingBuffer = 0;
    unsigned m_streamingIndexBuffer = 0;
    GlProgram* m_program = nullptr;
    uint64_t m_viewportGeneration = 1;
    uint64_t m_alphaGeneration = 1;
    uint64_t m_fixedGeneration = 1;
    uint32_t m_samplerDirtyMask = kAllSamplerSlots;
    uint32_t m_textureDirtyMask = kAllSamplerSlots;
    unsigned m_boundTextures[kSamplerSlots][2] = {};
    // The vertex input last given to GL. Stream offsets that are whole vertices are applied
    // as a shift of the first vertex, so moving through one buffer needs no new pointers.
    struct AppliedInput {
        const VertexDeclaration* declaration = nullptr;
        unsigned buffers[8] = {};
        uint32_t strides[8] = {};
        uint32_t remainders[8] = {};
        bool operator==(const AppliedInput&) const = default;
    };
    AppliedInput m_appliedInput;
    uint32_t m_enabledAttributes = 0;
    int32_t m_vertexShift = 0;
    std::unordered_map<std::string, ProgramEntry> m_programs;
    std::unordered_map<std::string, unsigned> m_fixedShaders;
    std::string m_programKey;
    std::unordered_set<Resource*> m_resources;
};

} // namespace pallomir::gfx
