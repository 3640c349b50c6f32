#pragma once
// The contract between the device and every GLSL program it draws with, generated or
// supplied (effects, built-in programs):
// - vertex inputs are named in_<USAGE><index> (in_POSITION0, in_NORMAL0, in_COLOR0,
//   in_TEXCOORD0 ...) and get fixed locations (see VertexDeclaration.h);
// - values passed from vertex to pixel programs are vec4s named after their semantic:
//   v_COLOR0, v_COLOR1, v_TEXCOORD0 ... v_TEXCOORD7, so that any vertex program pairs
//   with any pixel program, including the fixed-function ones;
// - samplers are named pm_s0 ... pm_s15 and read texture stage (sampler) n, or are given
//   with their stage in Shader::Options::samplers; pm_s16 ... pm_s19 read the vertex
//   samplers (numbers 257 ... 260, see kVertexSamplerBase);
// - constant registers live in two uniform blocks that a program declares by including
//   kVertexConstantsGlsl / kPixelConstantsGlsl: vs_c[256], vs_i[16], vs_b[16] (x holds
//   the flag) and ps_c, ps_i, ps_b likewise;
// - the device appends to every vertex program the step that maps its clip-space result
//   to the device's conventions (half-pixel centre offset, picture rows top first, depth
//   0..1), and to every pixel program the alpha test.
namespace pallomir::gfx {

inline constexpr const char* kVertexConstantsGlsl =
    "layout(std140) uniform PmVertexConstants { vec4 vs_c[256]; ivec4 vs_i[16]; ivec4 vs_b[16]; };\n";
inline constexpr const char* kPixelConstantsGlsl =
    "layout(std140) uniform PmPixelConstants { vec4 ps_c[256]; ivec4 ps_i[16]; ivec4 ps_b[16]; };\n";
inline constexpr const char* kVertexConstantsBlock = "PmVertexConstants";
inline constexpr const char* kPixelConstantsBlock = "PmPixelConstants";
inline constexpr unsigned kVertexConstantsBinding = 0;
inline constexpr unsigned kPixelConstantsBinding = 1;

inline constexpr unsigned kFloatConstantCount = 256;
inline constexpr unsigned kIntConstantCount = 16;
inline constexpr unsigned kBoolConstantCount = 16;

// Layout of one constant block in std140: floats, then integers, then flags, 16 bytes each.
struct ConstantBlock {
    float c[kFloatConstantCount][4] = {};
    int32_t i[kIntConstantCount][4] = {};
    int32_t b[kBoolConstantCount][4] = {};
};

} // namespace pallomir::gfx
