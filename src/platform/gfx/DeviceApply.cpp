// Turning the stored device states into GL state, at draw time, and the draw calls.
#include "platform/gfx/Device.h"

#include "platform/gfx/gl/GlEnums.h"
#include "platform/gfx/gl/GlProgram.h"
#include "platform/gfx/gl/GlUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pallomir::gfx {

namespace {

// Several states are stored as uint32_t but carry the bit pattern of a float, so they need
// reinterpreting, not converting: 0x3F800000 becomes 1.0f. Copying the bytes avoids the undefined
// behaviour of reading through a cast pointer.
float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Unpacks alpha from the top byte and blue from the lowest, but writes the order GL expects: red,
// green, blue, alpha. 0x80FF0000 gives {1, 0, 0, 0.502}.
void ArgbToFloats(uint32_t argb, float out[4])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

void PutColour(float* out, const ColorValue& c)
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Inverse of the upper 3x3 of a row-major matrix (zero when singular).
void Inverse3(const Matrix& m, float out[9])
{
    // A, B and C are the cofactors of the first row and give both the determinant and the first
    // column of the result. out is filled row by row, which is why the caller uploads it with the
    // transpose flag set.
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A determinant this close to zero turns the scale into 0, so the result is all zeros instead
    // of infinities. A uniform scale of 0.001 has determinant 1e-9 and still inverts; one of 1e-7
    // gives 1e-21 and does not.
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    out[0] = A * s;
    out[1] = -(b * i - c * h) * s;
    out[2] = (b * f - c * e) * s;
    out[3] = B * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * f - c * d) * s;
    out[6] = C * s;
    out[7] = -(a * h - b * g) * s;
    out[8] = (a * e - b * d) * s;
}

// The arguments glVertexAttribPointer needs for one element type. A size of 0 marks a type with no
// mapping, and ApplyVertexInput skips such elements.
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

AttributeFormat FormatOf(uint8_t type)
{
    switch (type) {
    case DECLTYPE_FLOAT1:
        return {1, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT2:
        return {2, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT3:
        return {3, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT4:
        return {4, GL_FLOAT, GL_FALSE};
    // GL_BGRA in place of a component count makes GL swap red and blue while fetching. GL accepts
    // it here only with normalisation on.
    case DECLTYPE_D3DCOLOR:
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case DECLTYPE_UBYTE4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case DECLTYPE_SHORT2:
        return {2, GL_SHORT, GL_FALSE};
    case DECLTYPE_SHORT4:
        return {4, GL_SHORT, GL_FALSE};
    case DECLTYPE_UBYTE4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case DECLTYPE_SHORT2N:
        return {2, GL_SHORT, GL_TRUE};
    case DECLTYPE_SHORT4N:
        return {4, GL_SHORT, GL_TRUE};
    case DECLTYPE_USHORT2N:
        return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case DECLTYPE_USHORT4N:
        return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    // The packed 10-10-10-2 types must be declared with four components even where three are
    // wanted. This one is not normalised, so a field arrives as 0 to 1023; DEC3N below arrives as
    // -1 to 1.
    case DECLTYPE_UDEC3:
        return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case DECLTYPE_DEC3N:
        return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case DECLTYPE_FLOAT16_2:
        return {2, GL_HALF_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT16_4:
        return {4, GL_HALF_FLOAT, GL_FALSE};
    default:
        return {0, GL_NONE, GL_FALSE};
    }
}

// GL folds the minification filter and the mip filter into one enum. Linear within a level and
// point between levels gives GL_LINEAR_MIPMAP_NEAREST. Mip filters other than none and point blend
// between levels.
GLenum MinFilter(uint32_t min, uint32_t mip)
{
    const bool linear = min == TEXF_LINEAR || min == TEXF_ANISOTROPIC || min >= TEXF_PYRAMIDALQUAD;
    if (mip == TEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == TEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

} // namespace

// Brings GL up to date with the dirty states, except the vertex input, which the draw calls apply
// themselves because immediate draws substitute a buffer. The framebuffer must come first: it
// picks m_activeDepth and raises the depth and stencil flags tested further down. A step that
// fails keeps its flag, so the next draw tries it again.
bool Device::PrepareDraw()
{
    if (!ApplyFramebuffer()) return false;
    if (m_dirty & DIRTY_VIEWPORT) ApplyViewport();
    if (m_dirty & DIRTY_BLEND) ApplyBlend();
    if (m_dirty & DIRTY_DEPTH) ApplyDepth();
    if (m_dirty & DIRTY_STENCIL) ApplyStencil();
    if (m_dirty & DIRTY_RASTER) ApplyRaster();
    if ((m_dirty & DIRTY_PROGRAM) && !ApplyProgram()) return false;
    // Covers a clean program flag with no program in use; the uniform step below dereferences
    // m_program.
    if (!m_program) return false;
    // Runs on each draw without a dirty flag, since it compares generation counters held by the
    // program itself. It has to follow ApplyProgram, because glUniform calls write to the program
    // in use.
    ApplyProgramUniforms();
    if (m_dirty & DIRTY_TEXTURES) ApplyTextures();
    if (m_dirty & DIRTY_SAMPLERS) ApplySamplers();
    if (m_dirty & (DIRTY_VS_CONSTANTS | DIRTY_PS_CONSTANTS)) ApplyConstants();
    return true;
}

// Rebuilds the attachments of the one draw framebuffer from the current targets. On failure the
// dirty flag stays set and the draw is refused.
bool Device::ApplyFramebuffer()
{
    if (!(m_dirty & DIRTY_FRAMEBUFFER)) return true;
    glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer);
    GLenum buffers[4];
    for (int i = 0; i < 4; ++i) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + GLenum(i);
        if (m_renderTargets[i]) {
            m_renderTargets[i]->Attach(GL_FRAMEBUFFER, attachment);
            buffers[i] = attachment;
        } else {
            // Attachments persist in the framebuffer object, so an empty slot has to be detached
            // or the target of an earlier draw would remain there.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
            buffers[i] = GL_NONE;
        }
    }
    glDrawBuffers(4, buffers);
    // Clears depth and stencil together before attaching. Otherwise going from a surface with
    // stencil to one without would replace just the depth half and leave the old stencil attached.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // A depth surface that cannot serve the colour target (other sample count, or smaller)
    // is left out, so drawing goes on without depth instead of not at all.
    m_activeDepth = nullptr;
    // The surface must cover the colour target in both directions. A 1024x1024 depth surface is
    // refused for a 1280x720 target, because its width falls short although its height suffices.
    // Only target 0 is compared.
    if (m_depthStencil && m_renderTargets[0]) {
        const SurfaceDesc& colour = m_renderTargets[0]->Desc();
        const SurfaceDesc& depth = m_depthStencil->Desc();
        if (colour.multiSampleType == depth.multiSampleType && depth.width >= colour.width &&
            depth.height >= colour.height)
            m_activeDepth = m_depthStencil;
    }
    if (m_activeDepth)
        m_activeDepth->Attach(GL_FRAMEBUFFER, m_activeDepth->HasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                          : GL_DEPTH_ATTACHMENT);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        m_lastError = "the render target and depth-stencil surface do not fit together";
        return false;
    }
    m_dirty &= ~DIRTY_FRAMEBUFFER;
    // The depth and stencil tests are switched according to m_activeDepth, which may just have
    // changed even though no render state did.
    m_dirty |= DIRTY_DEPTH | DIRTY_STENCIL;
    return true;
}

// The rectangle goes to GL as stored, with no vertical flip. Shaders get the viewport separately
// through m_viewportGeneration, so a change has to raise that counter as well as this flag.
void Device::ApplyViewport()
{
    glViewport(GLint(m_viewport.x), GLint(m_viewport.y), GLsizei(m_viewport.width),
               GLsizei(m_viewport.height));
    glDepthRange(m_viewport.minZ, m_viewport.maxZ);
    m_dirty &= ~DIRTY_VIEWPORT;
}

void Device::ApplyBlend()
{
    const uint32_t* rs = m_renderStates;
    if (rs[RS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        // Both factors are translated first, because the two special source factors below override
        // whatever destination factor the state holds.
        GLenum src = GlBlendFactor(rs[RS_SRCBLEND]), dst = GlBlendFactor(rs[RS_DESTBLEND]);
        // The "both" factors set the destination factor as well.
        if (rs[RS_SRCBLEND] == BLEND_BOTHSRCALPHA) dst = GL_ONE_MINUS_SRC_ALPHA;
        if (rs[RS_SRCBLEND] == BLEND_BOTHINVSRCALPHA) dst = GL_SRC_ALPHA;
        // The separate alpha factors and operation count only when this state is on; otherwise the
        // colour pair is used for alpha too. The overrides above touch only the colour factors in
        // the separate case.
        if (rs[RS_SEPARATEALPHABLENDENABLE]) {
            glBlendFuncSeparate(src, dst, GlBlendFactor(rs[RS_SRCBLENDALPHA]),
                                GlBlendFactor(rs[RS_DESTBLENDALPHA]));
            glBlendEquationSeparate(GlBlendOp(rs[RS_BLENDOP]), GlBlendOp(rs[RS_BLENDOPALPHA]));
        } else {
            glBlendFunc(src, dst);
            glBlendEquation(GlBlendOp(rs[RS_BLENDOP]));
        }
        // The constant colour is set whenever blending is on, without checking whether a factor
        // refers to it.
        float factor[4];
        ArgbToFloats(rs[RS_BLENDFACTOR], factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    } else {
        glDisable(GL_BLEND);
    }
    // Write masks take effect with blending on or off, so they are set outside the branch. Each of
    // the four render targets has its own mask, hence the indexed call below.
    const uint32_t masks[4] = {rs[RS_COLORWRITEENABLE], rs[RS_COLORWRITEENABLE1], rs[RS_COLORWRITEENABLE2],
                               rs[RS_COLORWRITEENABLE3]};
    for (GLuint i = 0; i < 4; ++i)
        glColorMaski(i, (masks[i] & COLORWRITE_RED) != 0, (masks[i] & COLORWRITE_GREEN) != 0,
                     (masks[i] & COLORWRITE_BLUE) != 0, (masks[i] & COLORWRITE_ALPHA) != 0);
    m_dirty &= ~DIRTY_BLEND;
}

// Needs m_activeDepth from ApplyFramebuffer, not m_depthStencil: a surface that was left out there
// must count as no depth at all.
void Device::ApplyDepth()
{
    const uint32_t* rs = m_renderStates;
    if (rs[RS_ZENABLE] && m_activeDepth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlCompare(rs[RS_ZFUNC]));
        glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    // These two states hold float bits. Taken as plain integers, even a tiny bias would turn into
    // a huge number.
    const float bias = BitsFloat(rs[RS_DEPTHBIAS]), slope = BitsFloat(rs[RS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // GL takes the constant bias in units of the smallest depth step, while the state gives it
        // in depth values from 0 to 1. Multiplying by 2^24 suits a 24-bit buffer: 0.0001 becomes
        // about 1678 units. The slope factor needs no scaling.
        glPolygonOffset(slope, bias * float(1 << 24));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    m_dirty &= ~DIRTY_DEPTH;
}

// Like ApplyDepth, this depends on the depth surface in use, and also on that surface having
// stencil bits. When the test is off the functions, operations and masks in GL are left alone;
// turning it on sets them all again.
void Device::ApplyStencil()
{
    const uint32_t* rs = m_renderStates;
    if (!rs[RS_STENCILENABLE] || !m_activeDepth || !m_activeDepth->HasStencil()) {
        glDisable(GL_STENCIL_TEST);
        m_dirty &= ~DIRTY_STENCIL;
        return;
    }
    glEnable(GL_STENCIL_TEST);
    // The reference is cut to eight bits, so 0x1FF is compared as 0xFF. Both faces share this
    // value and the read mask, even in two-sided mode.
    const GLint ref = GLint(rs[RS_STENCILREF] & 0xFF);
    const GLuint mask = rs[RS_STENCILMASK];
    // Clockwise faces on screen are GL's front faces here (see the class comment).
    glStencilFuncSeparate(GL_FRONT, GlCompare(rs[RS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, GlStencilOp(rs[RS_STENCILFAIL]), GlStencilOp(rs[RS_STENCILZFAIL]),
                        GlStencilOp(rs[RS_STENCILPASS]));
    // Back faces take the CCW states in two-sided mode. Otherwise they must be given the same
    // values as the front, because GL keeps separate state per face and an earlier two-sided setup
    // would linger.
    if (rs[RS_TWOSIDEDSTENCILMODE]) {
        glStencilFuncSeparate(GL_BACK, GlCompare(rs[RS_CCW_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, GlStencilOp(rs[RS_CCW_STENCILFAIL]),
                            GlStencilOp(rs[RS_CCW_STENCILZFAIL]), GlStencilOp(rs[RS_CCW_STENCILPASS]));
    } else {
        glStencilFuncSeparate(GL_BACK, GlCompare(rs[RS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, GlStencilOp(rs[RS_STENCILFAIL]), GlStencilOp(rs[RS_STENCILZFAIL]),
                            GlStencilOp(rs[RS_STENCILPASS]));
    }
    glStencilMask(rs[RS_STENCILWRITEMASK]);
    m_dirty &= ~DIRTY_STENCIL;
}

// Culling, fill mode, scissor and multisampling share one dirty flag, so a change to any of them
// sets all four again.
void Device::ApplyRaster()
{
    const uint32_t* rs = m_renderStates;
    switch (rs[RS_CULLMODE]) {
    case CULL_NONE:
        glDisable(GL_CULL_FACE);
        break;
    // Clockwise faces are GL's front faces here, as in ApplyStencil, so culling clockwise means
    // culling GL_FRONT. Values other than none and CW cull the back faces.
    case CULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_POINT       ? GL_POINT
                                     : rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                                                         : GL_FILL);
    if (rs[RS_SCISSORTESTENABLE]) {
        glEnable(GL_SCISSOR_TEST);
        // glScissor takes a width and height and rejects negative ones with an error, which would
        // leave the old rectangle in force. An inverted rectangle such as left 100, right 50
        // becomes width 0 and nothing passes.
        glScissor(m_scissor.left, m_scissor.top, std::max(0, m_scissor.right - m_scissor.left),
                  std::max(0, m_scissor.bottom - m_scissor.top));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (rs[RS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    m_dirty &= ~DIRTY_RASTER;
}

// Each unit has a 2D and a cube binding, and both are kept filled: the one the texture does not
// use gets a dummy. A cube texture on unit 3 gives {dummy 2D, cube}, an empty unit gives both
// dummies.
void Device::ApplyTextures()
{
    for (uint32_t unit = 0; unit < kSamplerSlots; ++unit) {
        if (!(m_textureDirtyMask & (1u << unit))) continue;
        const Texture* texture = m_textures[unit];
        const bool cube = texture && texture->IsCube();
        const GLuint names[2] = {texture && !cube ? texture->Name() : m_dummyTextures[0],
                                 cube ? texture->Name() : m_dummyTextures[1]};
        // m_boundTextures mirrors what GL has bound, so unchanged units cost no calls. Code that
        // binds textures on these units elsewhere must keep the mirror true, or a needed bind is
        // skipped here.
        if (names[0] == m_boundTextures[unit][0] && names[1] == m_boundTextures[unit][1]) continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        if (names[0] != m_boundTextures[unit][0]) glBindTexture(GL_TEXTURE_2D, names[0]);
        if (names[1] != m_boundTextures[unit][1]) glBindTexture(GL_TEXTURE_CUBE_MAP, names[1]);
        m_boundTextures[unit][0] = names[0];
        m_boundTextures[unit][1] = names[1];
    }
    m_textureDirtyMask = 0;
    m_dirty &= ~DIRTY_TEXTURES;
}

void Device::ApplySamplers()
{
    // Asked once, on the first call, and kept for the life of the process; a GL context must be
    // current by then. GlAddress is told the answer so that it can choose the wrap mode.
    static const bool mirrorOnce = epoxy_gl_version() >= 44 ||
                                   epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                                   epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp");
    for (uint32_t unit = 0; unit < kSamplerSlots; ++unit) {
        if (!(m_samplerDirtyMask & (1u << unit))) continue;
        const uint32_t* ss = m_samplerStates[unit];
        const GLuint sampler = m_samplers[unit];
        glBindSampler(unit, sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(GlAddress(ss[SAMP_ADDRESSU], mirrorOnce)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(GlAddress(ss[SAMP_ADDRESSV], mirrorOnce)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(GlAddress(ss[SAMP_ADDRESSW], mirrorOnce)));
        // Magnification has no mip levels, so the filter reduces to nearest or linear. Anisotropic
        // counts as linear here, and the anisotropy itself is set further down.
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            ss[SAMP_MAGFILTER] == TEXF_POINT || ss[SAMP_MAGFILTER] == TEXF_NONE ? GL_NEAREST
                                                                                                : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            GLint(MinFilter(ss[SAMP_MINFILTER], ss[SAMP_MIPFILTER])));
        float border[4];
        ArgbToFloats(ss[SAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(ss[SAMP_MIPMAPLODBIAS]));
        // The state names the most detailed level that may be used, which in GL terms is the
        // lowest LOD: a value of 2 keeps levels 0 and 1 from being sampled.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, float(ss[SAMP_MAXMIPLEVEL]));
        // The amount is held between 1 and the device limit: asking for 16 where the limit is 8
        // gives 8, and 0 gives 1. Without an anisotropic filter it goes back to 1, since the
        // sampler object would otherwise keep its earlier amount.
        if (m_caps.maxAnisotropy > 1.0f) {
            const bool anisotropic =
                ss[SAMP_MINFILTER] == TEXF_ANISOTROPIC || ss[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
            const float amount =
                anisotropic ? std::min(float(std::max(ss[SAMP_MAXANISOTROPY], 1u)), m_caps.maxAnisotropy)
                            : 1.0f;
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
        }
    }
    m_samplerDirtyMask = 0;
    m_dirty &= ~DIRTY_SAMPLERS;
}

// FindProgram and ApplyVertexInput both get the declaration here, so the program and the vertex
// pointers agree on it. It may be null, and both check for that.
VertexDeclaration* Device::ActiveDeclaration()
{
    return m_declaration;
}

namespace {

// Whether the colour operation of a stage uses an argument that is the stage's texture.
bool ColorOpReadsTexture(const uint32_t* ts)
{
    // The mask strips modifier bits, so an argument that reads the texture with a modifier still
    // counts.
    const auto isTexture = [&](uint32_t arg) { return (ts[arg] & TA_SELECTMASK) == TA_TEXTURE; };
    switch (ts[TSS_COLOROP]) {
    case TOP_SELECTARG1:
        return isTexture(TSS_COLORARG1);
    case TOP_SELECTARG2:
        return isTexture(TSS_COLORARG2);
    // Argument 0 takes part only in the three-operand operations. For others it may hold a stale
    // value that must not end the cascade.
    case TOP_MULTIPLYADD:
    case TOP_LERP:
        return isTexture(TSS_COLORARG0) || isTexture(TSS_COLORARG1) || isTexture(TSS_COLORARG2);
    default:
        return isTexture(TSS_COLORARG1) || isTexture(TSS_COLORARG2);
    }
}

} // namespace

// Gathers the state that shapes the generated pixel shader. Stages are read in order until one
// ends the cascade, and those after it keep their default key, so leftover states there do not
// create extra programs. Because the bound textures are consulted, binding a different kind of
// texture can change the program.
FixedPixelKey Device::BuildFixedPixelKey() const
{
    FixedPixelKey key;
    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        const uint32_t* ts = m_stageStates[s];
        if (ts[TSS_COLOROP] == TOP_DISABLE || ts[TSS_COLOROP] > TOP_LERP) break;
        const Texture* texture = m_textures[s];
        // A stage whose colour operation reads a missing texture, through any argument it
        // uses, ends the cascade: what the stages before it made is the result.
        if (!texture && ColorOpReadsTexture(ts)) break;
        FixedStageKey& stage = key.stages[s];
        stage.colorOp = uint8_t(ts[TSS_COLOROP]);
        stage.colorArg[0] = uint8_t(ts[TSS_COLORARG0]);
        stage.colorArg[1] = uint8_t(ts[TSS_COLORARG1]);
        stage.colorArg[2] = uint8_t(ts[TSS_COLORARG2]);
        stage.alphaOp = uint8_t(ts[TSS_ALPHAOP]);
        stage.alphaArg[0] = uint8_t(ts[TSS_ALPHAARG0]);
        stage.alphaArg[1] = uint8_t(ts[TSS_ALPHAARG1]);
        stage.alphaArg[2] = uint8_t(ts[TSS_ALPHAARG2]);
        stage.resultTemp = (ts[TSS_RESULTARG] & TA_SELECTMASK) == TA_TEMP;
        // 0 means no texture, 1 a 2D texture and 2 a cube texture.
        stage.textureType = texture ? (texture->IsCube() ? 2 : 1) : 0;
        const uint32_t flags = ts[TSS_TEXTURETRANSFORMFLAGS];
        // With a supplied vertex shader, the coordinate index picks one of its outputs. The fixed
        // vertex stage has already applied that index through texSet, so stage s simply reads
        // output s; applying the index here too would select twice.
        if (m_vertexShader) {
            stage.coordSource = uint8_t(ts[TSS_TEXCOORDINDEX] & 7);
        } else {
            stage.coordSource = uint8_t(s);
            // The low byte is the coordinate count, and the last of those coordinates is the
            // divisor. At least two are needed: projected with a count of 3 stores 3, and a count
            // of 1 stores nothing.
            if ((flags & TTFF_PROJECTED) && (flags & 0xFF) >= 2) stage.projected = uint8_t(flags & 0xFF);
        }
        key.stageCount = uint8_t(s + 1);
    }
    key.specularAdd = m_renderStates[RS_SPECULARENABLE] ? 1 : 0;
    key.pointSprite = m_renderStates[RS_POINTSPRITEENABLE] ? 1 : 0;
    // Fog follows a supplied vertex program only if it writes v_FOG; the fixed one does.
    key.fog = m_renderStates[RS_FOGENABLE] && !m_vertexShader ? 1 : 0;
    return key;
}

// Gathers the state that shapes the generated vertex shader. Options that have no effect, such as
// light details with lighting off, stay at their defaults so that equivalent setups share a
// program. Only choices belong here; values such as colours and matrices go through
// ApplyFixedUniforms.
FixedVertexKey Device::BuildFixedVertexKey(const VertexDeclaration& declaration, int stages) const
{
    const uint32_t* rs = m_renderStates;
    FixedVertexKey key;
    key.positionT = declaration.HasPositionT();
    key.normal = declaration.HasNormal();
    key.color0 = declaration.HasColor(0);
    key.color1 = declaration.HasColor(1);
    key.lighting = rs[RS_LIGHTING] && !key.positionT;
    if (key.lighting) {
        key.specular = rs[RS_SPECULARENABLE] ? 1 : 0;
        key.localViewer = rs[RS_LOCALVIEWER] ? 1 : 0;
        key.colorVertex = rs[RS_COLORVERTEX] ? 1 : 0;
        key.diffuseSource = uint8_t(rs[RS_DIFFUSEMATERIALSOURCE]);
        key.ambientSource = uint8_t(rs[RS_AMBIENTMATERIALSOURCE]);
        key.specularSource = uint8_t(rs[RS_SPECULARMATERIALSOURCE]);
        key.emissiveSource = uint8_t(rs[RS_EMISSIVEMATERIALSOURCE]);
        // Enabled lights are packed into consecutive slots and those beyond kFixedLightCount are
        // dropped. ApplyFixedUniforms must walk m_lights with the same rules, or a slot's type
        // would be paired with another light's data.
        int slot = 0;
        for (const auto& [index, light] : m_lights) {
            if (!light.enabled) continue;
            if (slot == kFixedLightCount) break;
            key.lightTypes[slot++] = uint8_t(light.light.type);
        }
    }
    key.pointScale = !key.positionT && m_renderStates[RS_POINTSCALEENABLE];
    if (rs[RS_FOGENABLE]) {
        // Pixel fog wins over vertex fog; pre-transformed vertices carry their own factor
        // in the specular alpha unless pixel fog is on.
        const uint32_t table = rs[RS_FOGTABLEMODE], vertex = rs[RS_FOGVERTEXMODE];
        // With fog on, no table mode and linear vertex fog, an untransformed vertex gets the
        // linear mode, but a pre-transformed one gets 4. Mode 4 also results when neither state
        // names a formula. Range fog is dropped below when table fog wins.
        if (table >= FOG_EXP && table <= FOG_LINEAR)
            key.fogMode = uint8_t(table);
        else if (vertex >= FOG_EXP && vertex <= FOG_LINEAR && !key.positionT)
            key.fogMode = uint8_t(vertex);
        else
            key.fogMode = 4;
        key.fogRange = rs[RS_RANGEFOGENABLE] && !(table >= FOG_EXP && table <= FOG_LINEAR) ? 1 : 0;
    }
    key.stageCount = uint8_t(stages);
    for (int s = 0; s < stages; ++s) {
        // This state packs two values: the generation mode in the upper 16 bits and the coordinate
        // set in the low ones. 0x00020001 means mode 2 with set 1. Pre-transformed vertices get no
        // generated coordinates.
        const uint32_t index = m_stageStates[s][TSS_TEXCOORDINDEX];
        key.texGen[s] = key.positionT ? 0 : uint8_t(index >> 16);
        key.texSet[s] = uint8_t(index & 7);
        key.texSetSize[s] = uint8_t(declaration.TexCoordSize(index & 7));
        key.texTransform[s] = uint8_t(m_stageStates[s][TSS_TEXTURETRANSFORMFLAGS] & 0xFF);
    }
    return key;
}

// Compiled stages are cached apart from linked programs, so one fixed vertex shader can be shared
// by programs with different pixel stages. Returns 0 on failure and stores nothing, so a later
// call compiles again.
GLuint Device::FixedShaderObject(GLenum type, std::string_view key, const std::string& source)
{
    // The leading letter keeps the two stages apart in the shared map, in case a vertex key and a
    // pixel key have the same bytes.
    std::string name(1, type == GL_VERTEX_SHADER ? 'V' : 'P');
    name += key;
    auto it = m_fixedShaders.find(name);
    if (it != m_fixedShaders.end()) return it->second;
    std::string log;
    const GLuint object = CompileGlsl(type, source, &log);
    if (!object) {
        m_lastError = "fixed-function program failed to compile: " + log;
        return 0;
    }
    m_fixedShaders.emplace(std::move(name), object);
    return object;
}

// Finds or links the program for the current pair of stages, each either supplied or generated.
// Returns null with m_lastError set on failure; the returned pointer is owned by m_programs.
GlProgram* Device::FindProgram()
{
    VertexDeclaration* declaration = ActiveDeclaration();
    // Only the fixed vertex stage needs the declaration to build its key. With a supplied vertex
    // shader a missing one is reported later, by ApplyVertexInput.
    if (!declaration && !m_vertexShader) {
        m_lastError = "no vertex declaration or format set";
        return nullptr;
    }
    FixedPixelKey pixelKey;
    // The pixel key has to be built before the vertex key, which needs its stage count to know how
    // many coordinate sets to output. A supplied pixel shader may read any of them, so all 8 are
    // produced for it.
    if (!m_pixelShader) pixelKey = BuildFixedPixelKey();
    FixedVertexKey vertexKey;
    if (!m_vertexShader)
        vertexKey = BuildFixedVertexKey(*declaration, m_pixelShader ? 8 : pixelKey.stageCount);

    // The string is a member so that its storage is reused from one lookup to the next. Supplied
    // shaders enter by id and fixed ones by key bytes: vertex shader 12 with pixel shader 7 gives
    // U12|U7.
    std::string& key = m_programKey;
    key.clear();
    if (m_vertexShader) {
        key += 'U';
        key += std::to_string(m_vertexShader->Id());
    } else {
        key += 'F';
        key += vertexKey.Bytes();
    }
    key += '|';
    if (m_pixelShader) {
        key += 'U';
        key += std::to_string(m_pixelShader->Id());
    } else {
        key += 'F';
        key += pixelKey.Bytes();
    }
    auto it = m_programs.find(key);
    if (it != m_programs.end()) return it->second.program.get();

    const GLuint vertex = m_vertexShader ? m_vertexShader->Object()
                                         : FixedShaderObject(GL_VERTEX_SHADER, vertexKey.Bytes(),
                                                             GenerateFixedVertexShader(vertexKey));
    const GLuint pixel = m_pixelShader ? m_pixelShader->Object()
                                       : FixedShaderObject(GL_FRAGMENT_SHADER, pixelKey.Bytes(),
                                                           GenerateFixedPixelShader(pixelKey));
    if (!vertex || !pixel) return nullptr;
    std::string log;
    // The sampler lists of both supplied stages are joined, since linking gives one program with
    // one set of samplers. Fixed stages add nothing to the list.
    GlProgram::SamplerNames samplers;
    for (const Shader* shader : {m_vertexShader, m_pixelShader})
        if (shader) samplers.insert(samplers.end(), shader->Samplers().begin(), shader->Samplers().end());
    std::unique_ptr<GlProgram> program = GlProgram::Link(vertex, pixel, samplers, &log);
    if (!program) {
        m_lastError = "programs failed to link: " + log;
        return nullptr;
    }
    ProgramEntry entry;
    entry.program = std::move(program);
    entry.vertexId = m_vertexShader ? m_vertexShader->Id() : 0;
    entry.pixelId = m_pixelShader ? m_pixelShader->Id() : 0;
    // Taken before the entry is moved into the map. The program itself lives on the heap, so
    // moving its unique_ptr does not change this address.
    GlProgram* result = entry.program.get();
    m_programs.emplace(key, std::move(entry));
    return result;
}

bool Device::ApplyProgram()
{
    GlProgram* program = FindProgram();
    if (!program) return false;
    // Rebinding is skipped when the lookup returns the program already in use, which is common
    // because many state changes set the flag without changing the key.
    if (program != m_program) glUseProgram(program->name);
    m_program = program;
    // Supplied vertex programs may not write a point size; the state gives it then.
    if (m_vertexShader) {
        // With this disabled GL ignores the shader's point size and uses glPointSize, whose
        // argument must be above zero; hence the lower limit of 1. As this is set here, a new
        // point size needs the program flag to take effect.
        glDisable(GL_PROGRAM_POINT_SIZE);
        glPointSize(std::max(BitsFloat(m_renderStates[RS_POINTSIZE]), 1.0f));
    } else {
        glEnable(GL_PROGRAM_POINT_SIZE);
    }
    m_dirty &= ~DIRTY_PROGRAM;
    // The vertex inputs a program reads depend on it only through fixed locations.
    return true;
}

// Uniform values belong to each program, so one dirty flag for the device would not do. Each
// program records the generation it last received: if it saw 5 and the state reached 6 while
// another program was in use, it is updated on its return.
void Device::ApplyProgramUniforms()
{
    GlProgram* p = m_program;
    if (p->posFixGeneration != m_viewportGeneration) {
        // Clip space is 2 units wide, so 1/width is half a pixel there: 1/1280 for a 1280-wide
        // viewport.
        const float invW = 1.0f / float(m_viewport.width), invH = 1.0f / float(m_viewport.height);
        glUniform4f(p->posFix, invW, invH, 0.0f, 0.0f);
        glUniform4f(p->viewport, float(m_viewport.x), float(m_viewport.y), invW, invH);
        p->posFixGeneration = m_viewportGeneration;
    }
    if (p->alphaGeneration != m_alphaGeneration) {
        const uint32_t* rs = m_renderStates;
        // The comparison function goes over as its number, and the reference stays on the 0 to 255
        // scale, so 0x80 is sent as 128.0 and not 0.502.
        glUniform4f(p->alphaTest, rs[RS_ALPHATESTENABLE] ? 1.0f : 0.0f, float(rs[RS_ALPHAFUNC]),
                    float(rs[RS_ALPHAREF] & 0xFF), 0.0f);
        p->alphaGeneration = m_alphaGeneration;
    }
    if (p->fixedGeneration != m_fixedGeneration) {
        ApplyFixedUniforms();
        p->fixedGeneration = m_fixedGeneration;
    }
}

// Sends the values used by generated shaders. A location of -1 means the linked program lacks that
// uniform; the tests mostly save the work of computing it, as GL ignores writes to -1.
void Device::ApplyFixedUniforms()
{
    GlProgram* p = m_program;
    if (p->worldViewProj >= 0 || p->worldView >= 0) {
        const Matrix worldView = m_world * m_view;
        const Matrix worldViewProj = worldView * m_projection;
        // Row-major matrices read as GL's column-major ones are their transposes, which is
        // exactly what turns v * M into M * v in GLSL.
        glUniformMatrix4fv(p->worldViewProj, 1, GL_FALSE, &worldViewProj.m[0][0]);
        glUniformMatrix4fv(p->worldView, 1, GL_FALSE, &worldView.m[0][0]);
        // Normals need the inverse transpose to stay perpendicular under uneven scaling. Inverse3
        // gives the plain inverse by rows, and uploading it with GL_TRUE makes normalMatrix * n in
        // GLSL equal to the row vector n times the inverse transpose.
        float normal[9];
        Inverse3(worldView, normal);
        glUniformMatrix3fv(p->normalMatrix, 1, GL_TRUE, normal);
    }
    // All eight matrices go in one call, which relies on m_textureTransforms being contiguous with
    // no padding between matrices.
    if (p->texMatrix >= 0) glUniformMatrix4fv(p->texMatrix, 8, GL_FALSE, &m_textureTransforms[0].m[0][0]);
    if (p->material >= 0) {
        // Four colours of four floats each come first, so the power lands in the first component
        // of the fifth vector. The shader generator must use the same layout.
        float material[kMaterialVectors * 4] = {};
        PutColour(material + 0, m_material.diffuse);
        PutColour(material + 4, m_material.ambient);
        PutColour(material + 8, m_material.specular);
        PutColour(material + 12, m_material.emissive);
        material[16] = m_material.power;
        glUniform4fv(p->material, kMaterialVectors, material);
    }
    if (p->globalAmbient >= 0) {
        float ambient[4];
        ArgbToFloats(m_renderStates[RS_AMBIENT], ambient);
        glUniform4fv(p->globalAmbient, 1, ambient);
    }
    if (p->lights >= 0) {
        float lights[kFixedLightCount * kLightVectors * 4] = {};
        int slot = 0;
        // The same walk as in BuildFixedVertexKey, so slot n here is the light whose type is in
        // lightTypes[n]. Slots without a light stay zero.
        for (const auto& [index, entry] : m_lights) {
            if (!entry.enabled) continue;
            if (slot == kFixedLightCount) break;
            const Light& l = entry.light;
            float* out = lights + slot * kLightVectors * 4;
            PutColour(out + 0, l.diffuse);
            PutColour(out + 4, l.specular);
            PutColour(out + 8, l.ambient);
            const Matrix& v = m_view;
            // Lights are stored in world space but sent in view space, matching the worldView
            // matrix. A position is a point, so the translation in row 3 is added: z of 10 with a
            // view translation of 5 and no rotation gives 15.
            const float px = l.position.x, py = l.position.y, pz = l.position.z;
            for (int c = 0; c < 3; ++c)
                out[12 + c] = px * v.m[0][c] + py * v.m[1][c] + pz * v.m[2][c] + v.m[3][c];
            // A range of zero or less is replaced by a distance so large that it does not limit
            // the light.
            out[15] = l.range > 0 ? l.range : 1e30f;
            // A direction is rotated but not translated. It is then normalised, as the view matrix
            // may scale it; a zero direction stays zero instead of dividing by zero.
            float dir[3];
            for (int c = 0; c < 3; ++c)
                dir[c] = l.direction.x * v.m[0][c] + l.direction.y * v.m[1][c] + l.direction.z * v.m[2][c];
            const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            for (int c = 0; c < 3; ++c)
                out[16 + c] = length > 0 ? dir[c] / length : 0.0f;
            out[20] = l.attenuation0;
            out[21] = l.attenuation1;
            out[22] = l.attenuation2;
            out[23] = l.falloff;
            // The angles cover the whole cone, so half of each is used: a phi of 60 degrees gives
            // cos 30, about 0.866. A cosine can be compared with a dot product of unit vectors
            // directly.
            out[24] = std::cos(l.theta * 0.5f);
            out[25] = std::cos(l.phi * 0.5f);
            ++slot;
        }
        glUniform4fv(p->lights, kFixedLightCount * kLightVectors, lights);
    }
    if (p->textureFactor >= 0) {
        float factor[4];
        ArgbToFloats(m_renderStates[RS_TEXTUREFACTOR], factor);
        glUniform4fv(p->textureFactor, 1, factor);
    }
    if (p->fog >= 0 || p->fogColor >= 0) {
        const uint32_t* rs = m_renderStates;
        glUniform4f(p->fog, BitsFloat(rs[RS_FOGSTART]), BitsFloat(rs[RS_FOGEND]),
                    BitsFloat(rs[RS_FOGDENSITY]), 0.0f);
        float colour[4];
        ArgbToFloats(rs[RS_FOGCOLOR], colour);
        glUniform4fv(p->fogColor, 1, colour);
    }
    // The viewport height travels with the point sizes, so a viewport change must raise
    // m_fixedGeneration as well as m_viewportGeneration for this to be sent again.
    if (p->pointParams >= 0) {
        const uint32_t* rs = m_renderStates;
        glUniform4f(p->pointParams, BitsFloat(rs[RS_POINTSIZE]), BitsFloat(rs[RS_POINTSIZE_MIN]),
                    BitsFloat(rs[RS_POINTSIZE_MAX]), float(m_viewport.height));
        glUniform4f(p->pointScale, BitsFloat(rs[RS_POINTSCALE_A]), BitsFloat(rs[RS_POINTSCALE_B]),
                    BitsFloat(rs[RS_POINTSCALE_C]), 0.0f);
    }
    if (p->stageConstant >= 0) {
        float constants[kMaxTextureStages * 4];
        for (uint32_t s = 0; s < kMaxTextureStages; ++s)
            ArgbToFloats(m_stageStates[s][TSS_CONSTANT], constants + s * 4);
        glUniform4fv(p->stageConstant, kMaxTextureStages, constants);
    }
}

// Uploads just the changed bytes of each constant block. A range is half open: begin 64 and end 96
// sends 32 bytes from offset 64.
void Device::ApplyConstants()
{
    const ConstantBlock* blocks[2] = {&m_vsConstants, &m_psConstants};
    for (int i = 0; i < 2; ++i) {
        ConstantRange& range = m_constantRanges[i];
        if (range.end <= range.begin) continue;
        glBindBuffer(GL_UNIFORM_BUFFER, m_constantBuffers[i]);
        glBufferSubData(GL_UNIFORM_BUFFER, GLintptr(range.begin), GLsizeiptr(range.end - range.begin),
                        reinterpret_cast<const uint8_t*>(blocks[i]) + range.begin);
        // The empty range has begin at the block size and end at 0, so widening it with min and
        // max yields exactly the first span changed afterwards.
        range.begin = sizeof(ConstantBlock);
        range.end = 0;
    }
    m_dirty &= ~(DIRTY_VS_CONSTANTS | DIRTY_PS_CONSTANTS);
}

// Points the attributes at the vertex streams. Where possible a stream offset becomes a number of
// vertices in m_vertexShift, to be added at draw time, so moving through a buffer does not mean
// setting all pointers again. A non-zero overrideBuffer stands in for stream 0 in immediate draws.
bool Device::ApplyVertexInput(GLuint overrideBuffer, uint32_t overrideStride)
{
    const VertexDeclaration* declaration = ActiveDeclaration();
    if (!declaration) {
        m_lastError = "no vertex declaration or format set";
        return false;
    }
    AppliedInput input;
    input.declaration = declaration;
    // -1 means no stream has been seen yet, -2 means the streams disagree, and other values are
    // the shift they share.
    int32_t shift = -1;
    for (const VertexElement& e : declaration->Elements()) {
        if (e.stream >= 8 || input.buffers[e.stream]) continue;
        if (overrideBuffer && e.stream == 0) {
            input.buffers[0] = overrideBuffer;
            input.strides[0] = overrideStride;
            // Immediate data begins at vertex 0, so it agrees only with a shift of 0; a stream
            // already seen with another shift forces the mismatch case.
            shift = shift < 0 ? 0 : (shift == 0 ? 0 : -2);
            continue;
        }
        const Stream& stream = m_streams[e.stream];
        if (!stream.buffer) continue;
        input.buffers[e.stream] = stream.buffer->Name();
        input.strides[e.stream] = stream.stride;
        // Splits the offset into whole vertices and leftover bytes. With a stride of 32, offset
        // 320 gives shift 10 and remainder 0, and offset 330 gives shift 10 and remainder 10. A
        // zero stride cannot be divided by, so the whole offset stays in the remainder.
        const int32_t streamShift = stream.stride ? int32_t(stream.offset / stream.stride) : 0;
        input.remainders[e.stream] = stream.offset - uint32_t(streamShift) * stream.stride;
        if (shift == -1)
            shift = streamShift;
        else if (shift != streamShift)
            shift = -2;
    }
    if (shift == -2) {
        // Streams that start at different vertices take their offsets in the pointers.
        for (int s = 0; s < 8; ++s)
            if (input.buffers[s] && !(overrideBuffer && s == 0)) input.remainders[s] = m_streams[s].offset;
        shift = 0;
    }
    // Stored before the comparison below, because the shift can differ from the last draw even
    // when the pointers need no change.
    m_vertexShift = shift < 0 ? 0 : shift;
    m_dirty &= ~DIRTY_INPUT;
    if (input == m_appliedInput) return true;

    uint32_t enabled = 0;
    for (const VertexElement& e : declaration->Elements()) {
        const int location = AttributeLocation(e.usage, e.usageIndex);
        if (location == kNoAttribute || e.stream >= 8 || !input.buffers[e.stream]) continue;
        const AttributeFormat format = FormatOf(e.type);
        if (format.size == 0) continue;
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so the bind has to come first. The pointer argument is then a byte offset into
        // that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, input.buffers[e.stream]);
        glVertexAttribPointer(
            GLuint(location), format.size, format.type, format.normalized, GLsizei(input.strides[e.stream]),
            reinterpret_cast<const void*>(uintptr_t(input.remainders[e.stream]) + e.offset));
        enabled |= 1u << location;
    }
    // Compares with the last enabled set and touches the differences alone: going from 0b0111 to
    // 0b0101 disables location 1. Arrays left enabled by an earlier declaration would still be
    // fetched from their old buffers.
    for (int location = 0; location < kAttributeCount; ++location) {
        const uint32_t bit = 1u << location;
        if ((enabled & bit) == (m_enabledAttributes & bit)) continue;
        if (enabled & bit)
            glEnableVertexAttribArray(GLuint(location));
        else
            glDisableVertexAttribArray(GLuint(location));
    }
    m_enabledAttributes = enabled;
    m_appliedInput = input;
    return true;
}

// A count of zero succeeds before any GL state is touched, but the type is checked first, so a bad
// type fails even then.
HResult Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    const GLenum mode = GlPrimitive(type);
    if (!ValidPrimitive(type)) return Fail(ERR_INVALIDCALL, "unknown primitive type");
    if (primitiveCount == 0) return S_OK_RESULT;
    if (!PrepareDraw()) return ERR_INVALIDCALL;
    if ((m_dirty & DIRTY_INPUT) && !ApplyVertexInput(0, 0)) return ERR_INVALIDCALL;
    // The shift stands for the stream offset taken out of the pointers: starting at vertex 5 with
    // a shift of 10 reads from vertex 15.
    glDrawArrays(mode, GLint(startVertex) + m_vertexShift, GLsizei(VertexCount(type, primitiveCount)));
    return S_OK_RESULT;
}

// The index range hints are not used. GL adds the base vertex to each index after reading it, so
// the stream shift can be carried there without changing the indices.
HResult Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t /*minIndex*/,
                                     uint32_t /*vertexCount*/, uint32_t startIndex, uint32_t primitiveCount)
{
    const GLenum mode = GlPrimitive(type);
    if (!ValidPrimitive(type)) return Fail(ERR_INVALIDCALL, "unknown primitive type");
    if (!m_indices) return Fail(ERR_INVALIDCALL, "no index buffer set");
    if (primitiveCount == 0) return S_OK_RESULT;
    if (!PrepareDraw()) return ERR_INVALIDCALL;
    if ((m_dirty & DIRTY_INPUT) && !ApplyVertexInput(0, 0)) return ERR_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->Name());
    const uint32_t size = m_indices->IndexSize();
    // The start index becomes a byte offset into the bound index buffer: index 6 with 16-bit
    // indices is byte 12.
    glDrawElementsBaseVertex(
        mode, GLsizei(VertexCount(type, primitiveCount)), size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(uintptr_t(startIndex) * size), baseVertex + m_vertexShift);
    return S_OK_RESULT;
}

// Draws from caller memory by copying it into the streaming buffer, so the memory is free again on
// return. vertices must hold the full vertex count times stride bytes.
HResult Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    const GLenum mode = GlPrimitive(type);
    if (!ValidPrimitive(type) || !vertices || stride == 0) return Fail(ERR_INVALIDCALL, "bad immediate draw");
    if (primitiveCount == 0) return S_OK_RESULT;
    if (!PrepareDraw()) return ERR_INVALIDCALL;
    const uint32_t count = VertexCount(type, primitiveCount);
    glBindBuffer(GL_ARRAY_BUFFER, m_streamingBuffer);
    // glBufferData replaces the whole store, so the driver can give new memory instead of waiting
    // for earlier draws that still read the old contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
    // Called whatever the dirty flag says, because the substituted buffer and stride are not part
    // of the stored stream state.
    if (!ApplyVertexInput(m_streamingBuffer, stride)) return ERR_INVALIDCALL;
    glDrawArrays(mode, 0, GLsizei(count));
    // Stream 0 is unset after an immediate draw, as the engine expects.
    m_streams[0] = Stream{};
    // The attributes still point at the streaming buffer, so the next ordinary draw has to set its
    // input again.
    m_dirty |= DIRTY_INPUT;
    return S_OK_RESULT;
}

HResult Device::DrawIndexedPrimitiveUP(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                       uint32_t primitiveCount, const void* indices, uint32_t indexFormat,
                                       const void* vertices, uint32_t stride)
{
    const GLenum mode = GlPrimitive(type);
    if (!ValidPrimitive(type) || !vertices || !indices || stride == 0 ||
        (indexFormat != TQFMT_INDEX16 && indexFormat != TQFMT_INDEX32))
        return Fail(ERR_INVALIDCALL, "bad immediate draw");
    if (primitiveCount == 0) return S_OK_RESULT;
    if (!PrepareDraw()) return ERR_INVALIDCALL;
    const uint32_t count = VertexCount(type, primitiveCount);
    const uint32_t indexSize = indexFormat == TQFMT_INDEX32 ? 4 : 2;
    glBindBuffer(GL_ARRAY_BUFFER, m_streamingBuffer);
    // Indices count from the start of vertices, not from minIndex, so the upload covers everything
    // up to the end of the range: minIndex 4 with 10 vertices copies 14.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(minIndex + vertexCount) * stride, vertices, GL_STREAM_DRAW);
    if (!ApplyVertexInput(m_streamingBuffer, stride)) return ERR_INVALIDCALL;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamingIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count) * indexSize, indices, GL_STREAM_DRAW);
    // The null pointer is offset 0 in the index buffer bound just above, not client memory. No
    // base vertex is needed, as the vertices were copied from their start.
    glDrawElements(mode, GLsizei(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    m_streams[0] = Stream{};
    // The index buffer is unset along with stream 0, so DrawIndexedPrimitive fails until a new one
    // is set.
    m_indices = nullptr;
    m_dirty |= DIRTY_INPUT;
    return S_OK_RESULT;
}

} // namespace pallomir::gfx
