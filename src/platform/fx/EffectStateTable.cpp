/*
 * Turns one state assignment of an effect, made of a name, an index and the text of a value, into
 * a ResolvedState. ResolveEffectState looks up the upper-cased name in States(), whose row gives a
 * target, a number and a Kind; the Kind then picks both the parser for a literal and the
 * conversion for a parameter's value. A value that names a parameter is kept as a reference;
 * otherwise Value yields one 32-bit word or Numbers a list of floats. The tables are built on
 * first use and do not change afterwards.
 */
#include "platform/fx/EffectStateTable.h"

#include "platform/fx/EffectValueType.h"
#include "platform/fx/TextCase.h"
#include "platform/gfx/GfxEnums.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace pallomir::fx {
namespace {

using namespace pallomir::gfx;

// How the text of a value is read. Kinds with a table in ValueNames accept those names as well as
// plain numbers; Float, Int and Color have parsers of their own; Vector, Matrix and Registers give
// lists of floats. A new kind with names needs a table and a case in ValueNames, and also a case
// in Value if its names can be joined with `|`, since the default there reads a single term.
enum class Kind {
    Bool,
    Float,
    Int,
    Color,
    Blend,
    BlendOp,
    Cmp,
    StencilOp,
    Cull,
    Fill,
    Shade,
    ZBuffer,
    Fog,
    MaterialSource,
    TextureOp,
    TextureArg,
    TexCoordIndex,
    TextureTransform,
    Address,
    Filter,
    ColorWrite,
    LightType,
    Vector, // numbers: a colour, a position, a direction
    Matrix,
    Registers
};

// One row of the state table; `target` decides how `number` is to be understood.
struct StateInfo {
    ResolvedState::Target target;
    // A render, stage, sampler or transform state number, or the field to set for lights and
    // materials. Shader constants pack two values into it, and it is 0 where the target alone says
    // everything.
    std::uint32_t number;
    Kind kind;
};

// Cuts blanks, tabs and line ends off both ends and leaves those inside, so " a b " gives "a b".
std::string Trim(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t\r\n");
    // Blank or empty text has no first character to keep; going on would call substr with npos,
    // which throws.
    if (b == std::string::npos) return {};
    const size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// Keys are in upper case because ResolveEffectState upper-cases the name before the lookup; a key
// with a small letter in it would not be found.
const std::map<std::string, StateInfo>& States()
{
    using T = ResolvedState::Target;
    // The lambda runs once, on the first call, and other threads wait until it has finished. After
    // that the map is only read, so references to its rows stay valid until the program exits.
    static const std::map<std::string, StateInfo> states = [] {
        // A key listed twice here would keep its first row, as a map ignores later duplicates in
        // an initializer list, whereas the assignments below the list replace a row. The TEXTURE
        // and SAMPLER rows carry a Kind only to fill the struct: ResolveEffectState returns before
        // it reads the kind of those targets.
        std::map<std::string, StateInfo> m = {
            {"ZENABLE", {T::Render, RS_ZENABLE, Kind::ZBuffer}},
            {"FILLMODE", {T::Render, RS_FILLMODE, Kind::Fill}},
            {"SHADEMODE", {T::Render, RS_SHADEMODE, Kind::Shade}},
            {"ZWRITEENABLE", {T::Render, RS_ZWRITEENABLE, Kind::Bool}},
            {"ALPHATESTENABLE", {T::Render, RS_ALPHATESTENABLE, Kind::Bool}},
            {"LASTPIXEL", {T::Render, RS_LASTPIXEL, Kind::Bool}},
            {"SRCBLEND", {T::Render, RS_SRCBLEND, Kind::Blend}},
            {"DESTBLEND", {T::Render, RS_DESTBLEND, Kind::Blend}},
            {"CULLMODE", {T::Render, RS_CULLMODE, Kind::Cull}},
            {"ZFUNC", {T::Render, RS_ZFUNC, Kind::Cmp}},
            {"ALPHAREF", {T::Render, RS_ALPHAREF, Kind::Int}},
            {"ALPHAFUNC", {T::Render, RS_ALPHAFUNC, Kind::Cmp}},
            {"DITHERENABLE", {T::Render, RS_DITHERENABLE, Kind::Bool}},
            {"ALPHABLENDENABLE", {T::Render, RS_ALPHABLENDENABLE, Kind::Bool}},
            {"FOGENABLE", {T::Render, RS_FOGENABLE, Kind::Bool}},
            {"SPECULARENABLE", {T::Render, RS_SPECULARENABLE, Kind::Bool}},
            {"FOGCOLOR", {T::Render, RS_FOGCOLOR, Kind::Color}},
            {"FOGTABLEMODE", {T::Render, RS_FOGTABLEMODE, Kind::Fog}},
            {"FOGSTART", {T::Render, RS_FOGSTART, Kind::Float}},
            {"FOGEND", {T::Render, RS_FOGEND, Kind::Float}},
            {"FOGDENSITY", {T::Render, RS_FOGDENSITY, Kind::Float}},
            {"RANGEFOGENABLE", {T::Render, RS_RANGEFOGENABLE, Kind::Bool}},
            {"STENCILENABLE", {T::Render, RS_STENCILENABLE, Kind::Bool}},
            {"STENCILFAIL", {T::Render, RS_STENCILFAIL, Kind::StencilOp}},
            {"STENCILZFAIL", {T::Render, RS_STENCILZFAIL, Kind::StencilOp}},
            {"STENCILPASS", {T::Render, RS_STENCILPASS, Kind::StencilOp}},
            {"STENCILFUNC", {T::Render, RS_STENCILFUNC, Kind::Cmp}},
            {"STENCILREF", {T::Render, RS_STENCILREF, Kind::Int}},
            {"STENCILMASK", {T::Render, RS_STENCILMASK, Kind::Int}},
            {"STENCILWRITEMASK", {T::Render, RS_STENCILWRITEMASK, Kind::Int}},
            {"TEXTUREFACTOR", {T::Render, RS_TEXTUREFACTOR, Kind::Color}},
            {"CLIPPING", {T::Render, RS_CLIPPING, Kind::Bool}},
            {"LIGHTING", {T::Render, RS_LIGHTING, Kind::Bool}},
            {"AMBIENT", {T::Render, RS_AMBIENT, Kind::Color}},
            {"FOGVERTEXMODE", {T::Render, RS_FOGVERTEXMODE, Kind::Fog}},
            {"COLORVERTEX", {T::Render, RS_COLORVERTEX, Kind::Bool}},
            {"LOCALVIEWER", {T::Render, RS_LOCALVIEWER, Kind::Bool}},
            {"NORMALIZENORMALS", {T::Render, RS_NORMALIZENORMALS, Kind::Bool}},
            {"DIFFUSEMATERIALSOURCE", {T::Render, RS_DIFFUSEMATERIALSOURCE, Kind::MaterialSource}},
            {"SPECULARMATERIALSOURCE", {T::Render, RS_SPECULARMATERIALSOURCE, Kind::MaterialSource}},
            {"AMBIENTMATERIALSOURCE", {T::Render, RS_AMBIENTMATERIALSOURCE, Kind::MaterialSource}},
            {"EMISSIVEMATERIALSOURCE", {T::Render, RS_EMISSIVEMATERIALSOURCE, Kind::MaterialSource}},
            {"VERTEXBLEND", {T::Render, RS_VERTEXBLEND, Kind::Int}},
            {"CLIPPLANEENABLE", {T::Render, RS_CLIPPLANEENABLE, Kind::Int}},
            {"POINTSIZE", {T::Render, RS_POINTSIZE, Kind::Float}},
            {"POINTSIZE_MIN", {T::Render, RS_POINTSIZE_MIN, Kind::Float}},
            {"POINTSPRITEENABLE", {T::Render, RS_POINTSPRITEENABLE, Kind::Bool}},
            {"POINTSCALEENABLE", {T::Render, RS_POINTSCALEENABLE, Kind::Bool}},
            {"POINTSCALE_A", {T::Render, RS_POINTSCALE_A, Kind::Float}},
            {"POINTSCALE_B", {T::Render, RS_POINTSCALE_B, Kind::Float}},
            {"POINTSCALE_C", {T::Render, RS_POINTSCALE_C, Kind::Float}},
            {"MULTISAMPLEANTIALIAS", {T::Render, RS_MULTISAMPLEANTIALIAS, Kind::Bool}},
            {"MULTISAMPLEMASK", {T::Render, RS_MULTISAMPLEMASK, Kind::Int}},
            {"PATCHEDGESTYLE", {T::Render, RS_PATCHEDGESTYLE, Kind::Int}},
            {"POINTSIZE_MAX", {T::Render, RS_POINTSIZE_MAX, Kind::Float}},
            {"INDEXEDVERTEXBLENDENABLE", {T::Render, RS_INDEXEDVERTEXBLENDENABLE, Kind::Bool}},
            {"COLORWRITEENABLE", {T::Render, RS_COLORWRITEENABLE, Kind::ColorWrite}},
            {"TWEENFACTOR", {T::Render, RS_TWEENFACTOR, Kind::Float}},
            {"BLENDOP", {T::Render, RS_BLENDOP, Kind::BlendOp}},
            {"SCISSORTESTENABLE", {T::Render, RS_SCISSORTESTENABLE, Kind::Bool}},
            {"SLOPESCALEDEPTHBIAS", {T::Render, RS_SLOPESCALEDEPTHBIAS, Kind::Float}},
            {"ANTIALIASEDLINEENABLE", {T::Render, RS_ANTIALIASEDLINEENABLE, Kind::Bool}},
            {"TWOSIDEDSTENCILMODE", {T::Render, RS_TWOSIDEDSTENCILMODE, Kind::Bool}},
            {"CCW_STENCILFAIL", {T::Render, RS_CCW_STENCILFAIL, Kind::StencilOp}},
            {"CCW_STENCILZFAIL", {T::Render, RS_CCW_STENCILZFAIL, Kind::StencilOp}},
            {"CCW_STENCILPASS", {T::Render, RS_CCW_STENCILPASS, Kind::StencilOp}},
            {"CCW_STENCILFUNC", {T::Render, RS_CCW_STENCILFUNC, Kind::Cmp}},
            {"COLORWRITEENABLE1", {T::Render, RS_COLORWRITEENABLE1, Kind::ColorWrite}},
            {"COLORWRITEENABLE2", {T::Render, RS_COLORWRITEENABLE2, Kind::ColorWrite}},
            {"COLORWRITEENABLE3", {T::Render, RS_COLORWRITEENABLE3, Kind::ColorWrite}},
            {"BLENDFACTOR", {T::Render, RS_BLENDFACTOR, Kind::Color}},
            {"SRGBWRITEENABLE", {T::Render, RS_SRGBWRITEENABLE, Kind::Bool}},
            {"DEPTHBIAS", {T::Render, RS_DEPTHBIAS, Kind::Float}},
            {"SEPARATEALPHABLENDENABLE", {T::Render, RS_SEPARATEALPHABLENDENABLE, Kind::Bool}},
            {"SRCBLENDALPHA", {T::Render, RS_SRCBLENDALPHA, Kind::Blend}},
            {"DESTBLENDALPHA", {T::Render, RS_DESTBLENDALPHA, Kind::Blend}},
            {"BLENDOPALPHA", {T::Render, RS_BLENDOPALPHA, Kind::BlendOp}},
            {"COLOROP", {T::TextureStage, TSS_COLOROP, Kind::TextureOp}},
            {"COLORARG0", {T::TextureStage, TSS_COLORARG0, Kind::TextureArg}},
            {"COLORARG1", {T::TextureStage, TSS_COLORARG1, Kind::TextureArg}},
            {"COLORARG2", {T::TextureStage, TSS_COLORARG2, Kind::TextureArg}},
            {"ALPHAOP", {T::TextureStage, TSS_ALPHAOP, Kind::TextureOp}},
            {"ALPHAARG0", {T::TextureStage, TSS_ALPHAARG0, Kind::TextureArg}},
            {"ALPHAARG1", {T::TextureStage, TSS_ALPHAARG1, Kind::TextureArg}},
            {"ALPHAARG2", {T::TextureStage, TSS_ALPHAARG2, Kind::TextureArg}},
            {"RESULTARG", {T::TextureStage, TSS_RESULTARG, Kind::TextureArg}},
            {"BUMPENVMAT00", {T::TextureStage, TSS_BUMPENVMAT00, Kind::Float}},
            {"BUMPENVMAT01", {T::TextureStage, TSS_BUMPENVMAT01, Kind::Float}},
            {"BUMPENVMAT10", {T::TextureStage, TSS_BUMPENVMAT10, Kind::Float}},
            {"BUMPENVMAT11", {T::TextureStage, TSS_BUMPENVMAT11, Kind::Float}},
            {"BUMPENVLSCALE", {T::TextureStage, TSS_BUMPENVLSCALE, Kind::Float}},
            {"BUMPENVLOFFSET", {T::TextureStage, TSS_BUMPENVLOFFSET, Kind::Float}},
            {"TEXCOORDINDEX", {T::TextureStage, TSS_TEXCOORDINDEX, Kind::TexCoordIndex}},
            {"TEXTURETRANSFORMFLAGS", {T::TextureStage, TSS_TEXTURETRANSFORMFLAGS, Kind::TextureTransform}},
            {"CONSTANT", {T::TextureStage, TSS_CONSTANT, Kind::Color}},
            {"ADDRESSU", {T::Sampler, SAMP_ADDRESSU, Kind::Address}},
            {"ADDRESSV", {T::Sampler, SAMP_ADDRESSV, Kind::Address}},
            {"ADDRESSW", {T::Sampler, SAMP_ADDRESSW, Kind::Address}},
            // CgFX's names, which effect files shared between Cg's Direct3D 9 and OpenGL
            // renderers use.
            {"WRAPS", {T::Sampler, SAMP_ADDRESSU, Kind::Address}},
            {"WRAPT", {T::Sampler, SAMP_ADDRESSV, Kind::Address}},
            {"WRAPR", {T::Sampler, SAMP_ADDRESSW, Kind::Address}},
            {"BORDERCOLOR", {T::Sampler, SAMP_BORDERCOLOR, Kind::Color}},
            {"MAGFILTER", {T::Sampler, SAMP_MAGFILTER, Kind::Filter}},
            {"MINFILTER", {T::Sampler, SAMP_MINFILTER, Kind::Filter}},
            {"MIPFILTER", {T::Sampler, SAMP_MIPFILTER, Kind::Filter}},
            {"MIPMAPLODBIAS", {T::Sampler, SAMP_MIPMAPLODBIAS, Kind::Float}},
            {"MAXMIPLEVEL", {T::Sampler, SAMP_MAXMIPLEVEL, Kind::Int}},
            {"MAXANISOTROPY", {T::Sampler, SAMP_MAXANISOTROPY, Kind::Int}},
            {"SRGBTEXTURE", {T::Sampler, SAMP_SRGBTEXTURE, Kind::Bool}},
            {"ELEMENTINDEX", {T::Sampler, SAMP_ELEMENTINDEX, Kind::Int}},
            {"DMAPOFFSET", {T::Sampler, SAMP_DMAPOFFSET, Kind::Int}},
            {"TEXTURE", {T::Texture, 0, Kind::Int}},
            {"SAMPLER", {T::SamplerBinding, 0, Kind::Int}},
            {"LIGHTTYPE", {T::Light, ResolvedState::LightType, Kind::LightType}},
            {"LIGHTDIFFUSE", {T::Light, ResolvedState::LightDiffuse, Kind::Vector}},
            {"LIGHTSPECULAR", {T::Light, ResolvedState::LightSpecular, Kind::Vector}},
            {"LIGHTAMBIENT", {T::Light, ResolvedState::LightAmbient, Kind::Vector}},
            {"LIGHTPOSITION", {T::Light, ResolvedState::LightPosition, Kind::Vector}},
            {"LIGHTDIRECTION", {T::Light, ResolvedState::LightDirection, Kind::Vector}},
            {"LIGHTRANGE", {T::Light, ResolvedState::LightRange, Kind::Float}},
            {"LIGHTFALLOFF", {T::Light, ResolvedState::LightFalloff, Kind::Float}},
            {"LIGHTATTENUATION0", {T::Light, ResolvedState::LightAttenuation0, Kind::Float}},
            {"LIGHTATTENUATION1", {T::Light, ResolvedState::LightAttenuation1, Kind::Float}},
            {"LIGHTATTENUATION2", {T::Light, ResolvedState::LightAttenuation2, Kind::Float}},
            {"LIGHTTHETA", {T::Light, ResolvedState::LightTheta, Kind::Float}},
            {"LIGHTPHI", {T::Light, ResolvedState::LightPhi, Kind::Float}},
            {"LIGHTENABLE", {T::LightEnable, 0, Kind::Bool}},
            {"MATERIALDIFFUSE", {T::Material, ResolvedState::MaterialDiffuse, Kind::Vector}},
            {"MATERIALAMBIENT", {T::Material, ResolvedState::MaterialAmbient, Kind::Vector}},
            {"MATERIALSPECULAR", {T::Material, ResolvedState::MaterialSpecular, Kind::Vector}},
            {"MATERIALEMISSIVE", {T::Material, ResolvedState::MaterialEmissive, Kind::Vector}},
            {"MATERIALPOWER", {T::Material, ResolvedState::MaterialPower, Kind::Float}},
            {"WORLDTRANSFORM", {T::Transform, TS_WORLD, Kind::Matrix}},
            {"VIEWTRANSFORM", {T::Transform, TS_VIEW, Kind::Matrix}},
            {"PROJECTIONTRANSFORM", {T::Transform, TS_PROJECTION, Kind::Matrix}},
            {"TEXTURETRANSFORM", {T::Transform, TS_TEXTURE0, Kind::Matrix}},
            {"FVF", {T::Fvf, 0, Kind::Int}},
            {"NPATCHMODE", {T::NPatchMode, 0, Kind::Float}},
        };
        // VertexShaderConstant[F|B|I|1|2|3|4][n] and the same for pixel shaders: the kind of
        // register in `number`, and for 1 ... 4 the count in the upper half.
        for (const auto& [prefix, target] : {std::pair{"VERTEXSHADERCONSTANT", T::VertexConstant},
                                             std::pair{"PIXELSHADERCONSTANT", T::PixelConstant}}) {
            // The prefixes are C strings, and appending the suffixes with `+` needs a std::string.
            const std::string name = prefix;
            // The bare name and the form with F are the same float row.
            m[name] = m[name + "F"] = {target, ResolvedState::FloatConstants, Kind::Registers};
            m[name + "I"] = {target, ResolvedState::IntConstants, Kind::Registers};
            m[name + "B"] = {target, ResolvedState::BoolConstants, Kind::Registers};
            // VERTEXSHADERCONSTANT4 stores FloatConstants | 4 << 16, where the shift binds tighter
            // than the `|`; Place takes the halves apart again. Names without a digit leave the
            // upper half 0, so their count is 0. The register kind has to fit the lower 16 bits,
            // or it would spill into the count.
            for (std::uint32_t n = 1; n <= 4; ++n)
                m[name + std::to_string(n)] = {target, ResolvedState::FloatConstants | n << 16,
                                               Kind::Registers};
        }
        // The sixteen wrap states lie in two separate number ranges, so the second eight count
        // from RS_WRAP8: WRAP9 becomes RS_WRAP8 + 1, not RS_WRAP0 + 9. Their kind is Int, so the
        // value has to be a number and no names are looked up.
        for (std::uint32_t i = 0; i < 16; ++i)
            m["WRAP" + std::to_string(i)] = {T::Render, i < 8 ? RS_WRAP0 + i : RS_WRAP8 + (i - 8), Kind::Int};
        return m;
    }();
    return states;
}

using Names = std::map<std::string, std::uint32_t>;

// Gives the names a kind accepts, or null if it has none. Each of these kinds has its own table
// because the same word can mean different things: ADD is both a blend and a texture operation,
// POINT a fill mode, a filter and a light type. The maps are static, so the pointer stays valid;
// the first call builds all of them, whichever kind it asks for. Keys must be in upper case, as
// Term looks up upper-cased text.
const Names* ValueNames(Kind kind)
{
    static const Names kBool = {{"TRUE", 1}, {"FALSE", 0}};
    static const Names kBlend = {{"ZERO", BLEND_ZERO},
                                 {"ONE", BLEND_ONE},
                                 {"SRCCOLOR", BLEND_SRCCOLOR},
                                 {"INVSRCCOLOR", BLEND_INVSRCCOLOR},
                                 {"SRCALPHA", BLEND_SRCALPHA},
                                 {"INVSRCALPHA", BLEND_INVSRCALPHA},
                                 {"DESTALPHA", BLEND_DESTALPHA},
                                 {"INVDESTALPHA", BLEND_INVDESTALPHA},
                                 {"DESTCOLOR", BLEND_DESTCOLOR},
                                 {"INVDESTCOLOR", BLEND_INVDESTCOLOR},
                                 {"SRCALPHASAT", BLEND_SRCALPHASAT},
                                 {"BOTHSRCALPHA", BLEND_BOTHSRCALPHA},
                                 {"BOTHINVSRCALPHA", BLEND_BOTHINVSRCALPHA},
                                 {"BLENDFACTOR", BLEND_BLENDFACTOR},
                                 {"INVBLENDFACTOR", BLEND_INVBLENDFACTOR}};
    static const Names kBlendOp = {{"ADD", BLENDOP_ADD},
                                   {"SUBTRACT", BLENDOP_SUBTRACT},
                                   {"REVSUBTRACT", BLENDOP_REVSUBTRACT},
                                   {"MIN", BLENDOP_MIN},
                                   {"MAX", BLENDOP_MAX}};
    static const Names kCmp = {{"NEVER", CMP_NEVER},
                               {"LESS", CMP_LESS},
                               {"EQUAL", CMP_EQUAL},
                               {"LESSEQUAL", CMP_LESSEQUAL},
                               {"GREATER", CMP_GREATER},
                               {"NOTEQUAL", CMP_NOTEQUAL},
                               {"GREATEREQUAL", CMP_GREATEREQUAL},
                               {"ALWAYS", CMP_ALWAYS}};
    static const Names kStencil = {{"KEEP", STENCILOP_KEEP},       {"ZERO", STENCILOP_ZERO},
                                   {"REPLACE", STENCILOP_REPLACE}, {"INCRSAT", STENCILOP_INCRSAT},
                                   {"DECRSAT", STENCILOP_DECRSAT}, {"INVERT", STENCILOP_INVERT},
                                   {"INCR", STENCILOP_INCR},       {"DECR", STENCILOP_DECR}};
    static const Names kCull = {{"NONE", CULL_NONE}, {"CW", CULL_CW}, {"CCW", CULL_CCW}};
    static const Names kFill = {{"POINT", FILL_POINT}, {"WIREFRAME", FILL_WIREFRAME}, {"SOLID", FILL_SOLID}};
    static const Names kShade = {{"FLAT", SHADE_FLAT}, {"GOURAUD", SHADE_GOURAUD}, {"PHONG", SHADE_PHONG}};
    // TRUE and FALSE are repeated here because a state has one kind and so one table; the depth
    // test also takes USEW, which Bool would refuse.
    static const Names kZBuffer = {{"TRUE", ZB_TRUE}, {"FALSE", ZB_FALSE}, {"USEW", ZB_USEW}};
    static const Names kFog = {
        {"NONE", FOG_NONE}, {"EXP", FOG_EXP}, {"EXP2", FOG_EXP2}, {"LINEAR", FOG_LINEAR}};
    static const Names kMaterial = {
        {"MATERIAL", MCS_MATERIAL}, {"COLOR1", MCS_COLOR1}, {"COLOR2", MCS_COLOR2}};
    // Names with an underscore inside, such as MODULATEALPHA_ADDCOLOR, also work with D3DTOP_ in
    // front, since Term cuts at the first underscore only.
    static const Names kTextureOp = {{"DISABLE", TOP_DISABLE},
                                     {"SELECTARG1", TOP_SELECTARG1},
                                     {"SELECTARG2", TOP_SELECTARG2},
                                     {"MODULATE", TOP_MODULATE},
                                     {"MODULATE2X", TOP_MODULATE2X},
                                     {"MODULATE4X", TOP_MODULATE4X},
                                     {"ADD", TOP_ADD},
                                     {"ADDSIGNED", TOP_ADDSIGNED},
                                     {"ADDSIGNED2X", TOP_ADDSIGNED2X},
                                     {"SUBTRACT", TOP_SUBTRACT},
                                     {"ADDSMOOTH", TOP_ADDSMOOTH},
                                     {"BLENDDIFFUSEALPHA", TOP_BLENDDIFFUSEALPHA},
                                     {"BLENDTEXTUREALPHA", TOP_BLENDTEXTUREALPHA},
                                     {"BLENDFACTORALPHA", TOP_BLENDFACTORALPHA},
                                     {"BLENDTEXTUREALPHAPM", TOP_BLENDTEXTUREALPHAPM},
                                     {"BLENDCURRENTALPHA", TOP_BLENDCURRENTALPHA},
                                     {"PREMODULATE", TOP_PREMODULATE},
                                     {"MODULATEALPHA_ADDCOLOR", TOP_MODULATEALPHA_ADDCOLOR},
                                     {"MODULATECOLOR_ADDALPHA", TOP_MODULATECOLOR_ADDALPHA},
                                     {"MODULATEINVALPHA_ADDCOLOR", TOP_MODULATEINVALPHA_ADDCOLOR},
                                     {"MODULATEINVCOLOR_ADDALPHA", TOP_MODULATEINVCOLOR_ADDALPHA},
                                     {"BUMPENVMAP", TOP_BUMPENVMAP},
                                     {"BUMPENVMAPLUMINANCE", TOP_BUMPENVMAPLUMINANCE},
                                     {"DOTPRODUCT3", TOP_DOTPRODUCT3},
                                     {"MULTIPLYADD", TOP_MULTIPLYADD},
                                     {"LERP", TOP_LERP}};
    // COMPLEMENT and ALPHAREPLICATE are modifiers to be joined to a source, as in `TEXTURE |
    // COMPLEMENT`, which is why Value reads this kind through Flags.
    static const Names kTextureArg = {
        {"DIFFUSE", TA_DIFFUSE},   {"CURRENT", TA_CURRENT},       {"TEXTURE", TA_TEXTURE},
        {"TFACTOR", TA_TFACTOR},   {"SPECULAR", TA_SPECULAR},     {"TEMP", TA_TEMP},
        {"CONSTANT", TA_CONSTANT}, {"COMPLEMENT", TA_COMPLEMENT}, {"ALPHAREPLICATE", TA_ALPHAREPLICATE}};
    // A generation mode can be joined with the number of a coordinate set: `CAMERASPACENORMAL | 1`
    // gives TSS_TCI_CAMERASPACENORMAL | 1. A plain `1` works too, because Term accepts numbers
    // without the table.
    static const Names kTexCoord = {{"PASSTHRU", TSS_TCI_PASSTHRU},
                                    {"CAMERASPACENORMAL", TSS_TCI_CAMERASPACENORMAL},
                                    {"CAMERASPACEPOSITION", TSS_TCI_CAMERASPACEPOSITION},
                                    {"CAMERASPACEREFLECTIONVECTOR", TSS_TCI_CAMERASPACEREFLECTIONVECTOR},
                                    {"SPHEREMAP", TSS_TCI_SPHEREMAP}};
    // PROJECTED is a flag beside the counts, so `COUNT3 | PROJECTED` sets both.
    static const Names kTransform = {{"DISABLE", TTFF_DISABLE}, {"COUNT1", TTFF_COUNT1},
                                     {"COUNT2", TTFF_COUNT2},   {"COUNT3", TTFF_COUNT3},
                                     {"COUNT4", TTFF_COUNT4},   {"PROJECTED", TTFF_PROJECTED}};
    // The last four names are OpenGL's words for the first four modes and share their values;
    // MIRRORONCE has no second name.
    static const Names kAddress = {{"WRAP", TADDRESS_WRAP},
                                   {"MIRROR", TADDRESS_MIRROR},
                                   {"CLAMP", TADDRESS_CLAMP},
                                   {"BORDER", TADDRESS_BORDER},
                                   {"MIRRORONCE", TADDRESS_MIRRORONCE},
                                   {"REPEAT", TADDRESS_WRAP},
                                   {"MIRROREDREPEAT", TADDRESS_MIRROR},
                                   {"CLAMPTOEDGE", TADDRESS_CLAMP},
                                   {"CLAMPTOBORDER", TADDRESS_BORDER}};
    // NEAREST is OpenGL's word for POINT and gives the same number.
    static const Names kFilter = {{"NONE", TEXF_NONE},
                                  {"POINT", TEXF_POINT},
                                  {"NEAREST", TEXF_POINT},
                                  {"LINEAR", TEXF_LINEAR},
                                  {"ANISOTROPIC", TEXF_ANISOTROPIC},
                                  {"PYRAMIDALQUAD", TEXF_PYRAMIDALQUAD},
                                  {"GAUSSIANQUAD", TEXF_GAUSSIANQUAD}};
    static const Names kLightType = {
        {"POINT", LIGHT_POINT}, {"SPOT", LIGHT_SPOT}, {"DIRECTIONAL", LIGHT_DIRECTIONAL}};
    // One bit per channel, so `RED | GREEN | BLUE` lets colour through and keeps alpha from being
    // written.
    static const Names kColorWrite = {{"RED", COLORWRITE_RED},
                                      {"GREEN", COLORWRITE_GREEN},
                                      {"BLUE", COLORWRITE_BLUE},
                                      {"ALPHA", COLORWRITE_ALPHA}};
    switch (kind) {
    case Kind::Bool:
        return &kBool;
    case Kind::Blend:
        return &kBlend;
    case Kind::BlendOp:
        return &kBlendOp;
    case Kind::Cmp:
        return &kCmp;
    case Kind::StencilOp:
        return &kStencil;
    case Kind::Cull:
        return &kCull;
    case Kind::Fill:
        return &kFill;
    case Kind::Shade:
        return &kShade;
    case Kind::ZBuffer:
        return &kZBuffer;
    case Kind::Fog:
        return &kFog;
    case Kind::MaterialSource:
        return &kMaterial;
    case Kind::TextureOp:
        return &kTextureOp;
    case Kind::TextureArg:
        return &kTextureArg;
    case Kind::TexCoordIndex:
        return &kTexCoord;
    case Kind::TextureTransform:
        return &kTransform;
    case Kind::Address:
        return &kAddress;
    case Kind::Filter:
        return &kFilter;
    case Kind::ColorWrite:
        return &kColorWrite;
    case Kind::LightType:
        return &kLightType;
    // Float, Int, Color, Vector, Matrix and Registers have no names. A kind that gets a table but
    // no case above would end here too, and Term would then refuse its names.
    default:
        return nullptr;
    }
}

// An unsigned number in decimal or hexadecimal, or a whole float such as "2.0".
bool Integer(const std::string& text, std::uint32_t& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    // Hexadecimal is recognised by hand so that everything else can use base 10: with base 0
    // strtoll would take a leading zero as octal and read 010 as 8 instead of 10.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // A long long holds every unsigned 32-bit value, such as 0xFFFFFFFF, which a 32-bit long would
    // not. A negative number wraps in the cast below, so -1 becomes 0xFFFFFFFF.
    const long long parsed = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    // The whole text has to be used up. This is tested before a suffix is cut off, so the last F
    // in 0xFF still counts as a digit.
    if (end && *end == '\0') {
        value = static_cast<std::uint32_t>(parsed);
        return true;
    }
    // Text such as `2.0` or `2.0f` gets this far; strtod knows no suffix, so it is removed first.
    const std::string number =
        (text.back() == 'f' || text.back() == 'F') ? text.substr(0, text.size() - 1) : text;
    const double d = std::strtod(number.c_str(), &end);
    // The trip through long long drops the fraction: 2.0 comes back equal and passes, 2.5 comes
    // back as 2 and is refused.
    if (!end || *end != '\0' || d != static_cast<double>(static_cast<long long>(d))) return false;
    value = static_cast<std::uint32_t>(static_cast<long long>(d));
    return true;
}

// Reads a float and returns its bit pattern, because state values are 32-bit words even where they
// mean a float: 0.5 gives 0x3F000000. One suffix f, F or h is cut off first, since strtof would
// stop at it.
bool FloatBits(const std::string& text, std::uint32_t& bits)
{
    const std::string number =
        !text.empty() && (text.back() == 'f' || text.back() == 'F' || text.back() == 'h')
            ? text.substr(0, text.size() - 1)
            : text;
    char* end = nullptr;
    const float f = std::strtof(number.c_str(), &end);
    // The test for empty text is needed because strtof then reads nothing and leaves `end` at the
    // terminator, which would otherwise look like a complete number 0.
    if (number.empty() || !end || *end != '\0') return false;
    // Copying the bytes keeps the bit pattern; a cast to an integer would turn 0.5 into 0.
    std::memcpy(&bits, &f, sizeof bits);
    return true;
}

// A name of the state's kind, "D3DXXX_NAME" as well; numbers pass as they are.
bool Term(const std::string& term, Kind kind, std::uint32_t& value)
{
    if (Integer(term, value)) return true;
    // Upper case makes `SrcAlpha` and `SRCALPHA` the same key.
    std::string name = ToUpperAscii(term);
    // D3DBLEND_SRCALPHA loses everything up to the first underscore and becomes SRCALPHA. A name
    // without the D3D prefix keeps its underscores.
    if (name.rfind("D3D", 0) == 0 && name.find('_') != std::string::npos)
        name = name.substr(name.find('_') + 1);
    const Names* names = ValueNames(kind);
    // Value sends the kinds without a table to other parsers, so this only guards against a new
    // caller or a missing case in ValueNames.
    if (!names) return false;
    const auto found = names->find(name);
    if (found == names->end()) return false;
    value = found->second;
    return true;
}

// `a | b | c`, each a name or a number.
bool Flags(const std::string& text, Kind kind, std::uint32_t& value)
{
    // Has to start at 0, since the terms are only ORed in. After a failure it can hold the terms
    // read up to then.
    value = 0;
    size_t begin = 0;
    for (;;) {
        const size_t bar = text.find('|', begin);
        std::uint32_t term = 0;
        // An empty term, from empty text, `a || b` or a bar at the end, is neither a number nor a
        // name and fails the whole list.
        if (!Term(Trim(text.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin)), kind,
                  term))
            return false;
        value |= term;
        if (bar == std::string::npos) return true;
        begin = bar + 1;
    }
}

// A colour as a number (0xAARRGGBB) or float4(r, g, b, a) / {r, g, b, a}.
bool Colour(const std::string& text, std::uint32_t& value)
{
    // Tried first, so a number such as 0xFF00FF00 is taken as already packed.
    if (Integer(text, value)) return true;
    // The word in front of the bracket is not looked at, which lets `float4(...)` and a bare
    // `{...}` share one path.
    const size_t open = text.find_first_of("({");
    const size_t close = text.find_last_of(")}");
    // `close < open` catches text such as `)1(`, for which the unsigned length below would wrap.
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::vector<float> parts;
    std::string inner = text.substr(open + 1, close - open - 1);
    size_t begin = 0;
    for (;;) {
        const size_t comma = inner.find(',', begin);
        std::uint32_t bits = 0;
        if (!FloatBits(
                Trim(inner.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin)),
                bits))
            return false;
        // FloatBits delivers a bit pattern, so it is copied back into a float before the
        // arithmetic.
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        parts.push_back(f);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    // Alpha has to be written out; three components are refused rather than completed.
    if (parts.size() != 4) return false;
    // Clamps to 0 ... 1, then adds 0.5 before the cast cuts the fraction, which rounds to the
    // nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Alpha is written last but goes into the top byte: float4(1, 0.5, 0, 1) becomes 0xFFFF8000.
    value = byte(parts[3]) << 24 | byte(parts[0]) << 16 | byte(parts[1]) << 8 | byte(parts[2]);
    return true;
}

// Reads a literal that fits one 32-bit word. Only kinds whose values can be combined go through
// Flags; elsewhere a `|` makes the text unreadable, so `ZERO | ONE` is refused as a blend factor.
// Vector, Matrix and Registers do not come here, as ResolveEffectState sends them to Numbers.
bool Value(const std::string& text, Kind kind, std::uint32_t& value)
{
    switch (kind) {
    case Kind::Float:
        return FloatBits(text, value);
    case Kind::Color:
        return Colour(text, value);
    case Kind::Int:
        return Integer(text, value);
    case Kind::TextureArg:
    case Kind::TexCoordIndex:
    case Kind::TextureTransform:
    case Kind::ColorWrite:
        return Flags(text, kind, value);
    default:
        return Term(text, kind, value);
    }
}

// What a parameter's value must become for a state of this kind.
ResolvedState::Conversion ConversionOf(Kind kind)
{
    switch (kind) {
    case Kind::Float:
        return ResolvedState::Conversion::Float;
    case Kind::Color:
        return ResolvedState::Conversion::Colour;
    case Kind::Vector:
    case Kind::Matrix:
    case Kind::Registers:
        return ResolvedState::Conversion::Numbers;
    // Kinds with name tables count as integers, so a parameter used for a blend factor has to
    // deliver its number; the name tables serve literals only.
    default:
        return ResolvedState::Conversion::Integer;
    }
}

// Tells whether the text has the form of an identifier, so that literals such as `3` or `float4(1,
// 0, 0, 1)` do not reach the parameter lookup.
bool IsName(const std::string& text)
{
    // Empty text is ruled out before its first character is judged. The cast matters because the
    // character functions are undefined for negative values, which a plain char outside ASCII can
    // have.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Vectors, matrices and register contents written in the effect: `float4(1, 0, 0, 1)`,
// `{1, 2, 3}`, a number.
bool Numbers(const std::string& text, Kind kind, std::vector<float>& numbers)
{
    numbers = InitializerNumbers(text);
    if (numbers.empty()) return false;
    // A matrix needs all sixteen numbers and a vector one to four. Registers take any count above
    // zero, as one assignment can fill several registers.
    if (kind == Kind::Matrix) return numbers.size() == 16;
    return kind != Kind::Vector || numbers.size() <= 4;
}

// Light, material, transform and register states: stage and count from the name's index.
void Place(const StateInfo& info, const EffectState& assignment, ResolvedState& resolved)
{
    // A negative index counts as 0, the same rule that ResolveEffectState applies to `stage`.
    const std::uint32_t index = assignment.index < 0 ? 0u : static_cast<std::uint32_t>(assignment.index);
    // The index moves from `stage` into the transform number, because SetTransform takes a number
    // alone: in Direct3D 9's numbering WORLDTRANSFORM[2] becomes 256 + 2 = 258 and
    // TEXTURETRANSFORM[1] becomes 16 + 1 = 17. View and projection exist once, so an index on them
    // is dropped.
    if (info.target == ResolvedState::Target::Transform) {
        resolved.stage = 0;
        resolved.state = info.number + (info.number == TS_WORLD || info.number == TS_TEXTURE0 ? index : 0);
    }
    // Undoes the packing from States(): VERTEXSHADERCONSTANT4 gives the state FloatConstants and
    // the count 4, while `stage` keeps the index. Light and material states match neither test and
    // leave this function unchanged.
    if (info.target == ResolvedState::Target::VertexConstant ||
        info.target == ResolvedState::Target::PixelConstant) {
        resolved.state = info.number & 0xFFFF;
        resolved.count = info.number >> 16;
    }
}

} // namespace

// Returns false with `error` set if the name is unknown, the state does not belong in a sampler or
// the value cannot be read. `resolved` is then not to be used: it is untouched after an unknown
// name and partly filled after the other failures. Success leaves `error` as it was, so only the
// returned bool tells the outcome. For the name BlendOp with the value Max, the row gives Render
// and RS_BLENDOP, and Value gives BLENDOP_MAX.
bool ResolveEffectState(const EffectState& assignment, bool inSampler, ResolvedState& resolved,
                        std::string& error, const EffectParameterLookup& isParameter)
{
    const auto found = States().find(ToUpperAscii(assignment.name));
    if (found == States().end()) {
        error = "unknown or unsupported state '" + assignment.name + "'";
        return false;
    }
    const StateInfo& info = found->second;
    // A fresh object clears the reference or numbers an earlier call may have left, as each path
    // below fills only the fields it needs.
    resolved = ResolvedState();
    resolved.target = info.target;
    resolved.state = info.number;
    // This is the texture stage, sampler or light that the assignment addresses; Place later
    // changes it for transforms.
    resolved.stage = assignment.index < 0 ? 0u : static_cast<std::uint32_t>(assignment.index);
    const std::string value = Trim(assignment.value);
    // A sampler may hold only sampler states and its texture. Outside a sampler the test does not
    // apply, and sampler states are accepted there as well, with the index as the sampler number.
    if (inSampler && info.target != ResolvedState::Target::Sampler &&
        info.target != ResolvedState::Target::Texture) {
        error = "'" + assignment.name + "' cannot be set in a sampler";
        return false;
    }
    // These two refer to an object instead of a number, so the text is kept without asking
    // `isParameter`, and a misspelt name is not noticed here. Empty text and NULL, in capitals or
    // not, give an empty reference.
    if (info.target == ResolvedState::Target::Texture ||
        info.target == ResolvedState::Target::SamplerBinding) {
        resolved.reference = value;
        if (value.empty() || ToUpperAscii(value) == "NULL") resolved.reference.clear();
        return true;
    }
    // Has to follow the assignments above, since it replaces `state` and `stage` for some targets
    // only and relies on the rest being set.
    Place(info, assignment, resolved);
    // Set before the branches because both need it: a referenced parameter is converted by it once
    // its value is known, and a literal is parsed according to it.
    resolved.conversion = ConversionOf(info.kind);
    // Parameters come before value names, so a parameter called One hides the blend factor ONE. If
    // no lookup is given, a name can only be one from the kind's own table.
    if (IsName(value) && isParameter && isParameter(value)) {
        resolved.reference = value;
        return true;
    }
    const bool numbers = resolved.conversion == ResolvedState::Conversion::Numbers;
    // A literal fills either `numbers` or `value`, and `conversion` tells which. Integer and
    // boolean registers also arrive as floats in `numbers`; `state` still says which kind of
    // register they are for.
    if (numbers ? !Numbers(value, info.kind, resolved.numbers) : !Value(value, info.kind, resolved.value)) {
        error = "'" + value + "' is no value for " + assignment.name;
        return false;
    }
    return true;
}

} // namespace pallomir::fx
