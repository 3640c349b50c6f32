/*
 * Defines the numbers that device states, formats and vertex layouts are written in, together with
 * table sizes and two small compile-time helpers. The enums are unscoped with fixed underlying
 * types, so their names convert to plain integers and compare directly with the bytes held in the
 * shader keys. Some enums are consecutive codes, others bits to be combined, and a few mix both;
 * the notes below mark where that matters.
 */
#pragma once
// Numeric codes of the graphics device. Scripts, effect files and scene files carry these
// numbers, so every value equals the one the Windows graphics API of the original design uses.
#include "platform/TQPixelFormat.h"

#include <cstdint>

namespace pallomir::gfx {

enum RenderStateType : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_LASTPIXEL = 16,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_DITHERENABLE = 26,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    // In Direct3D 9 fog start, end and density travel as the bit pattern of a float, not as an
    // integer: 1.0f is 0x3F800000. Point sizes, point scales and depth biases do the same.
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_RANGEFOGENABLE = 48,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_TEXTUREFACTOR = 60,
    // Stands for a run of eight, one per texture coordinate set: set n is RS_WRAP0 + n up to 135.
    // RS_WRAP8 starts a second run for sets 8 to 15.
    RS_WRAP0 = 128,
    RS_CLIPPING = 136,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_LOCALVIEWER = 142,
    RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145,
    RS_SPECULARMATERIALSOURCE = 146,
    RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148,
    RS_VERTEXBLEND = 151,
    RS_CLIPPLANEENABLE = 152,
    RS_POINTSIZE = 154,
    RS_POINTSIZE_MIN = 155,
    RS_POINTSPRITEENABLE = 156,
    RS_POINTSCALEENABLE = 157,
    RS_POINTSCALE_A = 158,
    RS_POINTSCALE_B = 159,
    RS_POINTSCALE_C = 160,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_MULTISAMPLEMASK = 162,
    RS_PATCHEDGESTYLE = 163,
    RS_DEBUGMONITORTOKEN = 165,
    RS_POINTSIZE_MAX = 166,
    RS_INDEXEDVERTEXBLENDENABLE = 167,
    RS_COLORWRITEENABLE = 168,
    RS_TWEENFACTOR = 170,
    RS_BLENDOP = 171,
    RS_POSITIONDEGREE = 172,
    RS_NORMALDEGREE = 173,
    RS_SCISSORTESTENABLE = 174,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_ANTIALIASEDLINEENABLE = 176,
    RS_MINTESSELLATIONLEVEL = 178,
    RS_MAXTESSELLATIONLEVEL = 179,
    RS_ADAPTIVETESS_X = 180,
    RS_ADAPTIVETESS_Y = 181,
    RS_ADAPTIVETESS_Z = 182,
    RS_ADAPTIVETESS_W = 183,
    RS_ENABLEADAPTIVETESSELLATION = 184,
    RS_TWOSIDEDSTENCILMODE = 185,
    RS_CCW_STENCILFAIL = 186,
    RS_CCW_STENCILZFAIL = 187,
    RS_CCW_STENCILPASS = 188,
    RS_CCW_STENCILFUNC = 189,
    RS_COLORWRITEENABLE1 = 190,
    RS_COLORWRITEENABLE2 = 191,
    RS_COLORWRITEENABLE3 = 192,
    RS_BLENDFACTOR = 193,
    RS_SRGBWRITEENABLE = 194,
    RS_DEPTHBIAS = 195,
    RS_WRAP8 = 198,
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_BLENDOPALPHA = 209,
};
// One more than the highest code, RS_BLENDOPALPHA, so a table of this size can be indexed by the
// state itself; the gaps stay unused.
inline constexpr uint32_t kRenderStateCount = 210;

enum TextureStageStateType : uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_BUMPENVMAT00 = 7,
    TSS_BUMPENVMAT01 = 8,
    TSS_BUMPENVMAT10 = 9,
    TSS_BUMPENVMAT11 = 10,
    TSS_TEXCOORDINDEX = 11,
    TSS_BUMPENVLSCALE = 22,
    TSS_BUMPENVLOFFSET = 23,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    // Argument 0 lies outside the run of the other two but comes first in the stage key's arrays.
    // The pixel shader reads it just for TOP_MULTIPLYADD and TOP_LERP.
    TSS_COLORARG0 = 26,
    TSS_ALPHAARG0 = 27,
    TSS_RESULTARG = 28,
    TSS_CONSTANT = 32,
};
// Highest code 32 plus one; index 0 names no state.
inline constexpr uint32_t kTextureStageStateCount = 33;
// The shader keys and generators write this limit as a literal 8 and mask with 7, so it cannot be
// raised here alone.
inline constexpr uint32_t kMaxTextureStages = 8;

enum SamplerStateType : uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MIPMAPLODBIAS = 8,
    SAMP_MAXMIPLEVEL = 9,
    SAMP_MAXANISOTROPY = 10,
    SAMP_SRGBTEXTURE = 11,
    SAMP_ELEMENTINDEX = 12,
    SAMP_DMAPOFFSET = 13,
};
inline constexpr uint32_t kSamplerStateCount = 14;
inline constexpr uint32_t kMaxSamplers = 16;
// Vertex programs read textures through four samplers of their own, numbered from 257 as
// Direct3D 9 numbers them (D3DVERTEXTEXTURESAMPLER0 ... 3). The device keeps them in slots
// after the sixteen pixel samplers.
inline constexpr uint32_t kVertexSamplerBase = 257;
inline constexpr uint32_t kVertexSamplerCount = 4;
// 16 + 4 = 20: pixel samplers use slots 0 to 15, vertex samplers 16 to 19.
inline constexpr uint32_t kSamplerSlots = kMaxSamplers + kVertexSamplerCount;
// One bit per slot, 0xFFFFF for 20 slots. The shift needs a slot count below 32.
inline constexpr uint32_t kAllSamplerSlots = (1u << kSamplerSlots) - 1;
// The slot of a sampler number, kSamplerSlots for a number that names no sampler.
constexpr uint32_t SamplerSlot(uint32_t sampler)
{
    if (sampler < kMaxSamplers) return sampler;
    // 257 becomes slot 16 and 260 slot 19; 16 to 256 and 261 upwards match nothing.
    if (sampler >= kVertexSamplerBase && sampler - kVertexSamplerBase < kVertexSamplerCount)
        return kMaxSamplers + (sampler - kVertexSamplerBase);
    // This is one past the last slot, so callers must test for it before indexing.
    return kSamplerSlots;
}

enum TextureOp : uint32_t {
    // Codes start at 1. An op of 0, as in a default-built stage key, reaches the default case of
    // the pixel shader's Operation and passes the current colour on.
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6,
    TOP_ADD = 7,
    TOP_ADDSIGNED = 8,
    TOP_ADDSIGNED2X = 9,
    TOP_SUBTRACT = 10,
    TOP_ADDSMOOTH = 11,
    TOP_BLENDDIFFUSEALPHA = 12,
    TOP_BLENDTEXTUREALPHA = 13,
    TOP_BLENDFACTORALPHA = 14,
    TOP_BLENDTEXTUREALPHAPM = 15,
    TOP_BLENDCURRENTALPHA = 16,
    TOP_PREMODULATE = 17,
    TOP_MODULATEALPHA_ADDCOLOR = 18,
    TOP_MODULATECOLOR_ADDALPHA = 19,
    TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    // The pixel shader generator has no case for the two bump operations, so they pass the current
    // colour through.
    TOP_BUMPENVMAP = 22,
    TOP_BUMPENVMAPLUMINANCE = 23,
    TOP_DOTPRODUCT3 = 24,
    TOP_MULTIPLYADD = 25,
    TOP_LERP = 26,
};

// Texture-stage argument: a source in the low bits plus modifier flags.
enum TextureArg : uint32_t {
    // Mask before comparing the source: 0x22 is TA_TEXTURE with TA_ALPHAREPLICATE and equals
    // neither.
    TA_SELECTMASK = 0x0F,
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    TA_SPECULAR = 4,
    TA_TEMP = 5,
    TA_CONSTANT = 6,
    TA_COMPLEMENT = 0x10,
    TA_ALPHAREPLICATE = 0x20,
};

// Texture coordinate index: the low 16 bits name the set, the high bits a generation mode.
enum TexCoordIndexFlags : uint32_t {
    TSS_TCI_PASSTHRU = 0x00000,
    TSS_TCI_CAMERASPACENORMAL = 0x10000,
    TSS_TCI_CAMERASPACEPOSITION = 0x20000,
    TSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
    TSS_TCI_SPHEREMAP = 0x40000,
};

enum TextureTransformFlags : uint32_t {
    TTFF_DISABLE = 0,
    TTFF_COUNT1 = 1,
    TTFF_COUNT2 = 2,
    TTFF_COUNT3 = 3,
    TTFF_COUNT4 = 4,
    // A flag added to a count, so TTFF_COUNT3 with it is 259 and no longer fits a byte. The shader
    // keys hold the two parts apart, as texTransform in the vertex key and projected in the pixel
    // key.
    TTFF_PROJECTED = 256,
};

enum Blend : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
    BLEND_SRCALPHASAT = 11,
    BLEND_BOTHSRCALPHA = 12,
    BLEND_BOTHINVSRCALPHA = 13,
    BLEND_BLENDFACTOR = 14,
    BLEND_INVBLENDFACTOR = 15,
};

enum BlendOp : uint32_t {
    BLENDOP_ADD = 1,
    // Source minus destination; BLENDOP_REVSUBTRACT is destination minus source.
    BLENDOP_SUBTRACT = 2,
    BLENDOP_REVSUBTRACT = 3,
    BLENDOP_MIN = 4,
    BLENDOP_MAX = 5,
};

// The order matches OpenGL's comparison constants, which start at GL_NEVER. Code minus one is also
// a mask of less (1), equal (2) and greater (4): CMP_LESSEQUAL is 4 - 1 = 3, less plus equal.
enum CmpFunc : uint32_t {
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum StencilOp : uint32_t {
    STENCILOP_KEEP = 1,
    STENCILOP_ZERO = 2,
    STENCILOP_REPLACE = 3,
    // The SAT forms stop at the limits while INCR and DECR wrap: 255 in an 8-bit buffer stays 255
    // or becomes 0. OpenGL names them the other way round, GL_INCR being the one that clamps.
    STENCILOP_INCRSAT = 4,
    STENCILOP_DECRSAT = 5,
    STENCILOP_INVERT = 6,
    STENCILOP_INCR = 7,
    STENCILOP_DECR = 8,
};

// The value names the winding that is thrown away, not the one that is drawn.
enum Cull : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum FillMode : uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };
enum ShadeMode : uint32_t { SHADE_FLAT = 1, SHADE_GOURAUD = 2, SHADE_PHONG = 3 };
enum ZBufferType : uint32_t { ZB_FALSE = 0, ZB_TRUE = 1, ZB_USEW = 2 };
// The vertex key also uses a fog mode of 4, fog from specular alpha, which has no name here; a new
// mode must not take that number.
enum FogMode : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
enum MaterialColorSource : uint32_t { MCS_MATERIAL = 0, MCS_COLOR1 = 1, MCS_COLOR2 = 2 };

enum TextureAddress : uint32_t {
    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,
    TADDRESS_MIRRORONCE = 5,
};

enum TextureFilter : uint32_t {
    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
    TEXF_ANISOTROPIC = 3,
    TEXF_PYRAMIDALQUAD = 6,
    TEXF_GAUSSIANQUAD = 7,
};

enum ColorWriteFlags : uint32_t {
    COLORWRITE_RED = 1,
    COLORWRITE_GREEN = 2,
    COLORWRITE_BLUE = 4,
    COLORWRITE_ALPHA = 8,
};

enum PrimitiveType : uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

// Some codes are bases: texture stage n uses TS_TEXTURE0 + n up to TS_TEXTURE7, and in Direct3D 9
// world matrix n is TS_WORLD + n.
enum TransformStateType : uint32_t {
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_TEXTURE0 = 16,
    TS_TEXTURE7 = 23,
    TS_WORLD = 256,
};

// No type is 0, which lets the vertex key use 0 for a light that is off.
enum LightType : uint32_t { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };

enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Device formats are the system's pixel formats (TQFMT_A8R8G8B8, ... in platform/TQPixelFormat.h).
using enum Tolvark::Platform::TQPixelFormat;

enum Usage : uint32_t {
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_SOFTWAREPROCESSING = 0x10,
    USAGE_DONOTCLIP = 0x20,
    USAGE_POINTS = 0x40,
    USAGE_DYNAMIC = 0x200,
    USAGE_AUTOGENMIPMAP = 0x400,
};

enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

enum LockFlags : uint32_t {
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_DONOTWAIT = 0x4000,
    LOCK_NO_DIRTY_UPDATE = 0x8000,
};

// The faces have the same order as OpenGL's cube map targets, so a face can be added to
// GL_TEXTURE_CUBE_MAP_POSITIVE_X.
enum CubeFace : uint32_t {
    CUBEMAP_FACE_POSITIVE_X = 0,
    CUBEMAP_FACE_NEGATIVE_X = 1,
    CUBEMAP_FACE_POSITIVE_Y = 2,
    CUBEMAP_FACE_NEGATIVE_Y = 3,
    CUBEMAP_FACE_POSITIVE_Z = 4,
    CUBEMAP_FACE_NEGATIVE_Z = 5,
};

// In Direct3D 9 values from 2 to 16 are the sample count itself and need no names; 1 is a special
// mode, not a count.
enum MultiSampleType : uint32_t { MULTISAMPLE_NONE = 0, MULTISAMPLE_NONMASKABLE = 1 };

enum DeclType : uint8_t {
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    // A packed ARGB value, so on a little-endian machine the bytes lie as blue, green, red, alpha,
    // unlike DECLTYPE_UBYTE4N.
    DECLTYPE_D3DCOLOR = 4,
    // Types without the N suffix keep the integer value, so a byte of 255 reads as 255.0; with
    // DECLTYPE_UBYTE4N it reads as 1.0.
    DECLTYPE_UBYTE4 = 5,
    DECLTYPE_SHORT2 = 6,
    DECLTYPE_SHORT4 = 7,
    DECLTYPE_UBYTE4N = 8,
    DECLTYPE_SHORT2N = 9,
    DECLTYPE_SHORT4N = 10,
    DECLTYPE_USHORT2N = 11,
    DECLTYPE_USHORT4N = 12,
    DECLTYPE_UDEC3 = 13,
    DECLTYPE_DEC3N = 14,
    DECLTYPE_FLOAT16_2 = 15,
    DECLTYPE_FLOAT16_4 = 16,
    DECLTYPE_UNUSED = 17,
};

enum DeclMethod : uint8_t { DECLMETHOD_DEFAULT = 0 };

enum DeclUsage : uint8_t {
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_BLENDWEIGHT = 1,
    DECLUSAGE_BLENDINDICES = 2,
    DECLUSAGE_NORMAL = 3,
    DECLUSAGE_PSIZE = 4,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_TANGENT = 6,
    DECLUSAGE_BINORMAL = 7,
    DECLUSAGE_TESSFACTOR = 8,
    DECLUSAGE_POSITIONT = 9,
    DECLUSAGE_COLOR = 10,
    DECLUSAGE_FOG = 11,
    DECLUSAGE_DEPTH = 12,
    DECLUSAGE_SAMPLE = 13,
};

// Flexible vertex format bits.
enum FvfBits : uint32_t {
    FVF_XYZ = 0x002,
    FVF_XYZRHW = 0x004,
    FVF_XYZB1 = 0x006,
    FVF_XYZB2 = 0x008,
    FVF_XYZB3 = 0x00A,
    FVF_XYZB4 = 0x00C,
    FVF_XYZB5 = 0x00E,
    FVF_XYZW = 0x4002,
    // The position codes form a field, not separate flags: FVF_XYZB1 (0x006) contains the bits of
    // both FVF_XYZ and FVF_XYZRHW. Mask first, then compare for equality.
    FVF_POSITION_MASK = 0x400E,
    FVF_NORMAL = 0x010,
    FVF_PSIZE = 0x020,
    FVF_DIFFUSE = 0x040,
    FVF_SPECULAR = 0x080,
    // A count, not flags: (code & mask) >> 8 gives the number of sets. Combining FVF_TEX1 and
    // FVF_TEX2 gives 0x300, which means three sets.
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_TEX1 = 0x100,
    FVF_TEX2 = 0x200,
    FVF_LASTBETA_UBYTE4 = 0x1000,
    FVF_LASTBETA_D3DCOLOR = 0x8000,
};

// Texture coordinate set sizes in an FVF code: two bits per set from bit 16.
enum FvfTextureFormat : uint32_t {
    // Two components have code 0, so a vertex code with an empty upper half describes 2D sets
    // throughout.
    FVF_TEXTUREFORMAT2 = 0,
    FVF_TEXTUREFORMAT3 = 1,
    FVF_TEXTUREFORMAT4 = 2,
    FVF_TEXTUREFORMAT1 = 3,
};
// Three components for set 1 give 1 << 18, or 0x40000. Set 7 takes the top bits 30 and 31, so set
// must not exceed 7: a shift of 32 is undefined.
constexpr uint32_t FvfTexCoordSize(uint32_t format, uint32_t set)
{
    return format << (set * 2 + 16);
}

} // namespace pallomir::gfx
