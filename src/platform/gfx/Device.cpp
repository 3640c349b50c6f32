/*
 * Sets up and tears down the GL side of the device, and holds its frame, clear and
 * resource-creation calls. Create makes the context current, then Initialise builds the shared GL
 * objects, the back buffer and the default states. Setters store values and raise bits in m_dirty;
 * Present and Clear, which change GL state directly, raise the bits of what they disturbed so that
 * it gets applied again. Created resources belong to the caller, while the device keeps plain
 * pointers to those in use, so ForgetResource, ForgetShader and BufferStorageChanged have to be
 * told when one goes or changes.
 */
#include "platform/gfx/Device.h"

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GlProgram.h"
#include "platform/gfx/gl/GlUtil.h"

#include <algorithm>
#include <cstring>

namespace pallomir::gfx {

namespace {

// Render states are 32-bit words, so float-valued ones are stored by bit pattern: 1.0f becomes
// 0x3F800000. memcpy does this without breaking the aliasing rules.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// The context must be current before Initialise, which calls GL at once. error may be null. The
// device takes the context over, so when Initialise fails both are destroyed before null is
// returned.
std::unique_ptr<Device> Device::Create(std::unique_ptr<GlContext> context, const PresentParameters& params,
                                       std::string* error)
{
    if (!context) {
        if (error) *error = "no GL context";
        return nullptr;
    }
    if (!context->MakeCurrent()) {
        if (error) *error = "the GL context could not be made current";
        return nullptr;
    }
    std::unique_ptr<Device> device(new Device(std::move(context), params));
    if (!device->Initialise(error)) return nullptr;
    return device;
}

Device::Device(std::unique_ptr<GlContext> context, const PresentParameters& params)
    : m_context(std::move(context)), m_params(params)
{
}

// GL deletes need the right context, and another may have been made current since, hence the first
// line. Owned surfaces and declarations are released by hand while m_resources still exists: it is
// declared last, so it would otherwise be destroyed before them, and resources call back into the
// device to be forgotten.
Device::~Device()
{
    m_context->MakeCurrent();
    m_programs.clear();
    for (auto& entry : m_fixedShaders)
        glDeleteShader(entry.second);
    m_fvfDeclarations.clear();
    m_backBuffer.reset();
    m_autoDepth.reset();
    // Whatever the engine still holds is cut loose: its GL objects die with the context.
    for (Resource* resource : m_resources)
        resource->Orphan();
    m_resources.clear();
    glDeleteVertexArrays(1, &m_vao);
    glDeleteFramebuffers(1, &m_drawFramebuffer);
    glDeleteFramebuffers(3, m_blitFramebuffers);
    glDeleteSamplers(GLsizei(kSamplerSlots), m_samplers);
    glDeleteTextures(2, m_dummyTextures);
    glDeleteBuffers(2, m_constantBuffers);
    glDeleteBuffers(1, &m_streamingBuffer);
    glDeleteBuffers(1, &m_streamingIndexBuffer);
}

// Records the text and hands the result back, so a caller can fail in one return statement.
// Successful calls such as SetViewport leave the old text in place, so LastError is meaningful
// only right after a failure.
HResult Device::Fail(HResult result, const std::string& text)
{
    m_lastError = text;
    return result;
}

bool Device::Initialise(std::string* error)
{
    // epoxy gives the version as major * 10 + minor, so 33 is 3.3 and 4.6 would be 46.
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is not available";
        return false;
    }
    glGetIntegerv(GL_MAX_SAMPLES, &m_caps.maxSamples);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_caps.maxTextureSize);
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_caps.maxAnisotropy);
    m_caps.compressedDxt = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");

    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenFramebuffers(1, &m_drawFramebuffer);
    glGenFramebuffers(3, m_blitFramebuffers);
    glGenSamplers(GLsizei(kSamplerSlots), m_samplers);
    glGenBuffers(2, m_constantBuffers);
    for (int i = 0; i < 2; ++i) {
        glBindBuffer(GL_UNIFORM_BUFFER, m_constantBuffers[i]);
        // Only reserves the storage. The constant ranges start out covering the whole block, so
        // all of it counts as changed until the first upload.
        glBufferData(GL_UNIFORM_BUFFER, sizeof(ConstantBlock), nullptr, GL_DYNAMIC_DRAW);
    }
    glBindBufferBase(GL_UNIFORM_BUFFER, kVertexConstantsBinding, m_constantBuffers[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, kPixelConstantsBinding, m_constantBuffers[1]);
    glGenBuffers(1, &m_streamingBuffer);
    glGenBuffers(1, &m_streamingIndexBuffer);

    // Stages without a texture read opaque black.
    glGenTextures(2, m_dummyTextures);
    const uint8_t black[4] = {0, 0, 0, 255};
    {
        ScratchTextureBinding binding(GL_TEXTURE_2D, m_dummyTextures[0]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    {
        ScratchTextureBinding binding(GL_TEXTURE_CUBE_MAP, m_dummyTextures[1]);
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, black);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Point sprite coordinates start at the top of the picture, which is GL's lower edge
    // in the flipped framebuffers.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Window coordinates of the flipped pictures keep the on-screen winding: clockwise on
    // screen is counter-clockwise to GL.
    glFrontFace(GL_CCW);

    if (!CreateBackBuffer(error)) return false;
    // The immediate presentation interval does not wait for the display; the others do.
    if (m_context->HasWindow())
        m_context->SetSwapInterval(m_params.presentationInterval == kPresentIntervalImmediate ? 0 : 1);
    // Has to follow CreateBackBuffer, since the default of RS_ZENABLE depends on whether an
    // automatic depth surface was made.
    SetDefaultStates();
    return true;
}

bool Device::CreateBackBuffer(std::string* error)
{
    if (m_params.backBufferWidth == 0 || m_params.backBufferHeight == 0) {
        if (error) *error = "the back buffer has no size";
        return false;
    }
    // A format that cannot be rendered to is replaced rather than refused, and Parameters then
    // reports the replacement.
    if (!LookupPixelFormat(m_params.backBufferFormat).renderable) m_params.backBufferFormat = TQFMT_X8R8G8B8;
    uint32_t samples = m_params.multiSampleType >= 2 ? m_params.multiSampleType : 0;
    // Clamped to what the driver offers. A request of 8 with a maximum of 4 tries 4, 3, 2 and then
    // 0; a request of 1 starts at 0, which stands for no multisampling.
    samples = std::min<uint32_t>(samples, uint32_t(std::max(m_caps.maxSamples, 0)));
    // Ask for the requested sample count and fall back step by step when the driver
    // refuses it, down to no multisampling.
    for (;; --samples) {
        if (samples == 1) continue;
        SurfaceDesc colour{m_params.backBufferFormat, USAGE_RENDERTARGET,       POOL_DEFAULT, samples, 0,
                           m_params.backBufferWidth,  m_params.backBufferHeight};
        auto backBuffer = std::make_unique<Surface>(*this, colour, false);
        std::unique_ptr<Surface> depth;
        bool ok = backBuffer->IsValid();
        if (ok && m_params.enableAutoDepthStencil) {
            SurfaceDesc depthDesc{
                m_params.autoDepthStencilFormat, USAGE_DEPTHSTENCIL,       POOL_DEFAULT, samples, 0,
                m_params.backBufferWidth,        m_params.backBufferHeight};
            if (!LookupPixelFormat(depthDesc.format).depth) depthDesc.format = TQFMT_D24S8;
            depth = std::make_unique<Surface>(*this, depthDesc, false);
            ok = depth->IsValid();
        }
        if (ok) {
            glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
            backBuffer->Attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
            // A format without stencil must not go to the combined attachment point, or the
            // framebuffer would be incomplete.
            if (depth)
                depth->Attach(GL_FRAMEBUFFER,
                              depth->HasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
            ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            // Clearing the combined point drops depth and stencil together, whichever was used
            // above, so the trial depth surface does not stay attached.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        if (ok) {
            m_backBuffer = std::move(backBuffer);
            m_autoDepth = std::move(depth);
            m_params.multiSampleType = samples;
            m_params.multiSampleQuality = 0;
            break;
        }
        if (samples == 0) {
            if (error) *error = "the back buffer could not be created";
            return false;
        }
    }
    m_renderTargets[0] = m_backBuffer.get();
    m_depthStencil = m_autoDepth.get();
    m_viewport = Viewport{0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    m_scissor = Rect{0, 0, int32_t(m_params.backBufferWidth), int32_t(m_params.backBufferHeight)};
    return true;
}

// Writes the state arrays directly instead of through the setters and marks everything dirty at
// the end, so that it all gets applied. States not named here keep the 0 their arrays were
// initialised with, so a second call would not reset those.
void Device::SetDefaultStates()
{
    uint32_t* rs = m_renderStates;
    rs[RS_ZENABLE] = m_autoDepth ? ZB_TRUE : ZB_FALSE;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_LASTPIXEL] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_FOGEND] = FloatBits(1.0f);
    rs[RS_FOGDENSITY] = FloatBits(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_CCW_STENCILFAIL] = rs[RS_CCW_STENCILZFAIL] = rs[RS_CCW_STENCILPASS] = STENCILOP_KEEP;
    rs[RS_STENCILFUNC] = rs[RS_CCW_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[RS_CLIPPING] = 1;
    rs[RS_LIGHTING] = 1;
    rs[RS_COLORVERTEX] = 1;
    rs[RS_LOCALVIEWER] = 1;
    rs[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    rs[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;
    rs[RS_POINTSIZE] = rs[RS_POINTSIZE_MIN] = rs[RS_POINTSCALE_A] = FloatBits(1.0f);
    rs[RS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[RS_COLORWRITEENABLE] = rs[RS_COLORWRITEENABLE1] = rs[RS_COLORWRITEENABLE2] = rs[RS_COLORWRITEENABLE3] =
        0xF;
    rs[RS_BLENDOP] = rs[RS_BLENDOPALPHA] = BLENDOP_ADD;
    rs[RS_POSITIONDEGREE] = 3;
    rs[RS_NORMALDEGREE] = 1;
    rs[RS_MINTESSELLATIONLEVEL] = rs[RS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
    rs[RS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[RS_SRCBLENDALPHA] = BLEND_ONE;
    rs[RS_DESTBLENDALPHA] = BLEND_ZERO;

    for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        uint32_t* ts = m_stageStates[stage];
        // Only stage 0 is on: it multiplies texture and current colour and takes alpha from the
        // texture. The others are disabled, but their arguments are filled in too, so that turning
        // one on needs just an operation.
        ts[TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        ts[TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        ts[TSS_COLORARG1] = ts[TSS_ALPHAARG1] = TA_TEXTURE;
        ts[TSS_COLORARG2] = ts[TSS_ALPHAARG2] = TA_CURRENT;
        ts[TSS_COLORARG0] = ts[TSS_ALPHAARG0] = ts[TSS_RESULTARG] = TA_CURRENT;
        ts[TSS_TEXCOORDINDEX] = stage;
    }
    for (uint32_t sampler = 0; sampler < kSamplerSlots; ++sampler) {
        uint32_t* ss = m_samplerStates[sampler];
        ss[SAMP_ADDRESSU] = ss[SAMP_ADDRESSV] = ss[SAMP_ADDRESSW] = TADDRESS_WRAP;
        ss[SAMP_MAGFILTER] = ss[SAMP_MINFILTER] = TEXF_POINT;
        ss[SAMP_MIPFILTER] = TEXF_NONE;
        ss[SAMP_MAXANISOTROPY] = 1;
    }
    m_dirty = DIRTY_ALL;
    m_samplerDirtyMask = kAllSamplerSlots;
}

// ---- frame -------------------------------------------------------------------------------

HResult Device::BeginScene()
{
    if (m_inScene) return Fail(ERR_INVALIDCALL, "BeginScene inside a scene");
    m_inScene = true;
    return S_OK_RESULT;
}

HResult Device::EndScene()
{
    if (!m_inScene) return Fail(ERR_INVALIDCALL, "EndScene without BeginScene");
    m_inScene = false;
    glFlush();
    return S_OK_RESULT;
}

HResult Device::Present()
{
    if (!m_context->HasWindow()) {
        glFlush();
        return S_OK_RESULT;
    }
    int width = 0, height = 0;
    m_context->DrawableSize(width, height);
    GLuint resolveRenderbuffer = 0;
    // GL cannot scale a multisampled picture in a blit, and the window may differ in size from the
    // back buffer, so the samples are resolved first. A renderbuffer made for that is ours to
    // delete once the blit is done.
    const GLuint source = ResolvedReadFramebuffer(m_backBuffer.get(), &resolveRenderbuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test cuts blits too, so a rectangle left on by an earlier draw or clear would
    // crop the picture.
    glDisable(GL_SCISSOR_TEST);
    // The back buffer holds its top row first; the window's framebuffer wants it last.
    glBlitFramebuffer(0, 0, GLint(m_params.backBufferWidth), GLint(m_params.backBufferHeight), 0, height,
                      width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    if (resolveRenderbuffer) glDeleteRenderbuffers(1, &resolveRenderbuffer);
    m_context->SwapBuffers();
    // The framebuffer bindings and the scissor switch were changed above behind the stored state,
    // so both have to be applied again.
    m_dirty |= DIRTY_FRAMEBUFFER | DIRTY_RASTER;
    return S_OK_RESULT;
}

HResult Device::SetViewport(const Viewport& viewport)
{
    if (viewport.width == 0 || viewport.height == 0) return Fail(ERR_INVALIDCALL, "empty viewport");
    m_viewport = viewport;
    m_dirty |= DIRTY_VIEWPORT;
    ++m_viewportGeneration;
    ++m_fixedGeneration;
    return S_OK_RESULT;
}

HResult Device::GetViewport(Viewport* viewport) const
{
    if (!viewport) return ERR_INVALIDCALL;
    *viewport = m_viewport;
    return S_OK_RESULT;
}

HResult Device::SetScissorRect(const Rect& rect)
{
    m_scissor = rect;
    m_dirty |= DIRTY_RASTER;
    return S_OK_RESULT;
}

HResult Device::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                      uint32_t stencil)
{
    // Comes first because the clear must hit the current targets, and m_activeDepth, read just
    // below, is the depth surface attached for drawing.
    if (!ApplyFramebuffer()) return Fail(ERR_INVALIDCALL, "the render target cannot be drawn into");
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
    // A depth or stencil clear without a matching surface is left out silently; if nothing
    // remains, the call succeeds without clearing.
    if ((flags & CLEAR_ZBUFFER) && m_activeDepth) mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & CLEAR_STENCIL) && m_activeDepth && m_activeDepth->HasStencil())
        mask |= GL_STENCIL_BUFFER_BIT;
    if (!mask) return S_OK_RESULT;
    // GL clears obey the write masks, while a device clear must ignore them, so all are opened
    // here; the dirty bits at the end bring the stored masks back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // color is ARGB: 0x80FF4000 gives red 1.0, green 0.251, blue 0 and alpha 0.502.
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glClearStencil(GLint(stencil & 0xFF));
    // A clear covers the viewport (or the given rectangles inside it), cut by the scissor
    // rectangle when that test is on.
    Rect area{int32_t(m_viewport.x), int32_t(m_viewport.y), int32_t(m_viewport.x + m_viewport.width),
              int32_t(m_viewport.y + m_viewport.height)};
    if (m_renderStates[RS_SCISSORTESTENABLE]) {
        area.left = std::max(area.left, m_scissor.left);
        area.top = std::max(area.top, m_scissor.top);
        area.right = std::min(area.right, m_scissor.right);
        area.bottom = std::min(area.bottom, m_scissor.bottom);
    }
    glEnable(GL_SCISSOR_TEST);
    // Without rects the area is cleared once, whatever rectCount says; with rects and a count of 0
    // nothing is cleared.
    const uint32_t count = rects ? rectCount : 1;
    for (uint32_t i = 0; i < count; ++i) {
        Rect r = area;
        if (rects) {
            r.left = std::max(r.left, rects[i].left);
            r.top = std::max(r.top, rects[i].top);
            r.right = std::min(r.right, rects[i].right);
            r.bottom = std::min(r.bottom, rects[i].bottom);
        }
        // Intersections can turn inside out: an area from 0 to 100 and a rectangle from 150 to 200
        // give left 150 and right 100. glScissor refuses negative sizes, so the previous box would
        // be cleared instead.
        if (r.right <= r.left || r.bottom <= r.top) continue;
        // y needs no flip, as pictures are stored top row first and GL counts from row 0.
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    m_dirty |= DIRTY_BLEND | DIRTY_DEPTH | DIRTY_STENCIL | DIRTY_RASTER;
    return S_OK_RESULT;
}

// ---- resources ---------------------------------------------------------------------------

std::unique_ptr<Texture> Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                               uint32_t usage, uint32_t format, uint32_t pool)
{
    // A failed creation shows in IsValid; the object is dropped and the caller gets null, with the
    // text in LastError. Cube texture, buffer and shader creation follow the same pattern.
    auto texture = std::make_unique<Texture>(*this, Texture::Kind::Texture2D, width, height, levels, usage,
                                             format, pool);
    if (!texture->IsValid()) {
        Fail(ERR_INVALIDCALL, "texture creation failed");
        return nullptr;
    }
    return texture;
}

std::unique_ptr<Texture> Device::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                                   uint32_t format, uint32_t pool)
{
    auto texture =
        std::make_unique<Texture>(*this, Texture::Kind::Cube, edge, edge, levels, usage, format, pool);
    if (!texture->IsValid()) {
        Fail(ERR_INVALIDCALL, "cube texture creation failed");
        return nullptr;
    }
    return texture;
}

std::unique_ptr<VertexBuffer> Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
                                                         uint32_t pool)
{
    auto buffer = std::make_unique<VertexBuffer>(*this, length, usage, fvf, pool);
    if (!buffer->IsValid()) {
        Fail(ERR_INVALIDCALL, "vertex buffer creation failed");
        return nullptr;
    }
    return buffer;
}

std::unique_ptr<IndexBuffer> Device::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format,
                                                       uint32_t pool)
{
    if (format != TQFMT_INDEX16 && format != TQFMT_INDEX32) {
        Fail(ERR_INVALIDCALL, "index buffers hold 16- or 32-bit indices");
        return nullptr;
    }
    auto buffer = std::make_unique<IndexBuffer>(*this, length, usage, format, pool);
    if (!buffer->IsValid()) {
        Fail(ERR_INVALIDCALL, "index buffer creation failed");
        return nullptr;
    }
    return buffer;
}

std::unique_ptr<VertexDeclaration> Device::CreateVertexDeclaration(const VertexElement* elements)
{
    if (!elements) {
        Fail(ERR_INVALIDCALL, "no vertex elements");
        return nullptr;
    }
    return std::make_unique<VertexDeclaration>(*this, elements, 64);
}

std::unique_ptr<Shader> Device::CreateVertexShader(const std::string& glsl, const Shader::Options& options)
{
    auto shader = std::make_unique<Shader>(*this, Shader::Stage::Vertex, glsl, options);
    if (!shader->IsValid()) {
        // The shader's log becomes the error text, which TextureShader::Create adds to its own
        // message.
        Fail(ERR_INVALIDCALL, shader->Log());
        return nullptr;
    }
    return shader;
}

std::unique_ptr<Shader> Device::CreatePixelShader(const std::string& glsl, const Shader::Options& options)
{
    auto shader = std::make_unique<Shader>(*this, Shader::Stage::Pixel, glsl, options);
    if (!shader->IsValid()) {
        Fail(ERR_INVALIDCALL, shader->Log());
        return nullptr;
    }
    return shader;
}

// Removes the device's plain pointers to the resource and raises the bits of what depended on
// them. The resource is compared by address and not read, as it may already be in the middle of
// its destruction.
void Device::ForgetResource(const Resource* resource)
{
    m_resources.erase(const_cast<Resource*>(resource));
    // A matching target must go in this pass, before the Container loop below reads through the
    // pointers that remain.
    for (Surface*& target : m_renderTargets)
        if (target == resource) {
            target = nullptr;
            m_dirty |= DIRTY_FRAMEBUFFER;
        }
    // The attached depth surface can differ from the one set, as a new one is attached only at the
    // next draw or clear, so both are checked.
    if (m_activeDepth == resource) m_activeDepth = nullptr;
    if (m_depthStencil == resource) {
        m_depthStencil = nullptr;
        m_dirty |= DIRTY_FRAMEBUFFER | DIRTY_DEPTH;
    }
    // A texture's level surfaces go with it: drop targets that are levels of the texture.
    for (Surface*& target : m_renderTargets)
        if (target && target->Container() == resource) {
            target = nullptr;
            m_dirty |= DIRTY_FRAMEBUFFER;
        }
    for (Texture*& texture : m_textures)
        if (texture == resource) {
            texture = nullptr;
            m_textureDirtyMask = kAllSamplerSlots;
            m_dirty |= DIRTY_TEXTURES | DIRTY_PROGRAM;
        }
    for (Stream& stream : m_streams)
        if (stream.buffer == resource) {
            stream = Stream{};
            m_dirty |= DIRTY_INPUT;
        }
    // A new buffer or texture may get the GL name of a deleted one, and GL unbinds deleted
    // textures by itself: forget what was last given to GL.
    m_appliedInput = AppliedInput{};
    std::memset(m_boundTextures, 0, sizeof m_boundTextures);
    m_textureDirtyMask = 0xFFFF;
    m_dirty |= DIRTY_TEXTURES;
    if (m_indices == resource) m_indices = nullptr;
    if (m_appliedInput.declaration == resource) m_appliedInput = AppliedInput{};
    if (m_declaration == resource) {
        m_declaration = nullptr;
        m_dirty |= DIRTY_INPUT | DIRTY_PROGRAM;
    }
    if (m_vertexShader == resource || m_pixelShader == resource) {
        if (m_vertexShader == resource) m_vertexShader = nullptr;
        if (m_pixelShader == resource) m_pixelShader = nullptr;
        m_dirty |= DIRTY_PROGRAM;
    }
}

// A linked program is of no use once one of its shaders is gone, so each entry with this id is
// dropped. m_program is cleared before the erase, which destroys the object it points to. erase
// returns the next iterator, so the loop steps on only when nothing was removed.
void Device::ForgetShader(unsigned id)
{
    for (auto it = m_programs.begin(); it != m_programs.end();) {
        if (it->second.vertexId == id || it->second.pixelId == id) {
            if (m_program == it->second.program.get()) m_program = nullptr;
            it = m_programs.erase(it);
        } else {
            ++it;
        }
    }
    m_dirty |= DIRTY_PROGRAM;
}

// The cached input is dropped even when no stream uses the buffer: it records GL buffer names,
// which may no longer fit. Its null declaration then keeps the next real input from matching by
// chance.
void Device::BufferStorageChanged(const GpuBuffer* buffer)
{
    for (const Stream& stream : m_streams)
        if (stream.buffer == buffer) m_dirty |= DIRTY_INPUT;
    m_appliedInput = AppliedInput{};
}

} // namespace pallomir::gfx
