// The bump programs: per-pixel lighting and reflections bent by a normal map. Stage 0 holds
// the normal map (tangent-space normals stored as colour, x along the tangent, y along the
// binormal); the bump scale (c42, the material's second scalar) scales its slopes. Stage 1
// holds the base texture, or the environment cube map of the reflecting programs.
#include "engine/material/BuiltInGlsl.h"
#include "engine/material/BuiltInInputs.h"
#include "engine/material/BuiltInShaderTable.h"

#include <string>

namespace quarn {

namespace {

using namespace glsl;

const char* const kTangentInputs = "in vec4 in_POSITION0;\nin vec3 in_NORMAL0;\nin vec2 in_TEXCOORD0;\n"
                                   "in vec3 in_TANGENT0;\nin vec3 in_BINORMAL0;\n";

const char* const kToTangentSpace = R"(
vec3 ToTangentSpace(vec3 v, vec3 T, vec3 B, vec3 N)
{
    return vec3(dot(v, T), dot(v, B), dot(v, N));
}
)";

// The start of the tangent-space programs: world position P and the world tangent frame.
const char* const kTangentStart = R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 T = WorldDirection(in_TANGENT0);
    vec3 B = WorldDirection(in_BINORMAL0);
    vec3 N = WorldDirection(in_NORMAL0);
)";

// Pixel side: the relief is lit only where the surface itself faces the light, fading out
// at the terminator instead of lighting bumps on the dark side.
const char* const kSelfShadow = R"(
float SelfShadow(vec3 l)
{
    return clamp(4.0 * normalize(l).z, 0.0, 1.0);
}
)";

std::string TangentVertex(const char* outputs, const char* body)
{
    return VertexProgram({kTangentInputs, outputs, kClipPosition, kWorldTransform, kToTangentSpace,
                          kTangentStart, body, "}\n"});
}

// bump.vsh / bump.psh, a per-light pass: the relief of the normal map alone, lit per pixel
// by the light at c21 in the diffuse light colour of pixel c0.
std::string BumpVertex()
{
    return TangentVertex("out vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\n", R"(
    v_TEXCOORD0 = vec4(in_TEXCOORD0, vs_c[14].xy);
    v_TEXCOORD1 = vec4(ToTangentSpace(vs_c[21].xyz - P, T, B, N), vs_c[42].x);
)");
}

std::string BumpPixel()
{
    return PixelProgram({"in vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\nuniform sampler2D pm_s0;\n",
                         kPixelLighting, kBumpNormal, kSelfShadow, R"(
void main()
{
    vec3 n = BumpNormal(texture(pm_s0, v_TEXCOORD0.xy), v_TEXCOORD1.w);
    float d = Lambert(n, v_TEXCOORD1.xyz) * SelfShadow(v_TEXCOORD1.xyz);
    pm_Colour = vec4(ps_c[0].rgb * d, ps_c[9].x);
}
)"});
}

// bump_diffuse.vsh / bump_diffuse.psh: the same lighting over the base texture of stage 1.
std::string BumpDiffuseVertex()
{
    return TangentVertex("out vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\n", R"(
    v_TEXCOORD0 = vec4(in_TEXCOORD0, 0.0, vs_c[12].x);
    v_TEXCOORD1 = vec4(ToTangentSpace(vs_c[21].xyz - P, T, B, N), vs_c[42].x);
)");
}

std::string BumpDiffusePixel()
{
    return PixelProgram({"in vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\n",
                         "uniform sampler2D pm_s0;\nuniform sampler2D pm_s1;\n", kPixelLighting, kBumpNormal,
                         kSelfShadow, R"(
void main()
{
    vec3 n = BumpNormal(texture(pm_s0, v_TEXCOORD0.xy), v_TEXCOORD1.w);
    float d = Lambert(n, v_TEXCOORD1.xyz) * SelfShadow(v_TEXCOORD1.xyz);
    vec4 base = texture(pm_s1, v_TEXCOORD0.xy);
    pm_Colour = vec4(base.rgb * ps_c[0].rgb * d, base.a * ps_c[9].x);
}
)"});
}

// bump_specular.vsh / bump_specular.psh: the highlight of the light at c21 seen from the
// camera (c16) on the relief, in the specular light colour of pixel c1 with the exponent
// of pixel c5.
std::string BumpSpecularVertex()
{
    return TangentVertex("out vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\nout vec4 v_TEXCOORD2;\n", R"(
    v_TEXCOORD0 = vec4(in_TEXCOORD0, vs_c[14].xy);
    v_TEXCOORD1 = vec4(ToTangentSpace(vs_c[21].xyz - P, T, B, N), vs_c[42].x);
    v_TEXCOORD2 = vec4(ToTangentSpace(vs_c[16].xyz - P, T, B, N), vs_c[14].x);
)");
}

std::string BumpSpecularPixel()
{
    return PixelProgram({"in vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\nin vec4 v_TEXCOORD2;\n",
                         "uniform sampler2D pm_s0;\n", kPixelLighting, kBumpNormal, kSelfShadow, R"(
void main()
{
    vec3 n = BumpNormal(texture(pm_s0, v_TEXCOORD0.xy), v_TEXCOORD1.w);
    vec3 h = normalize(v_TEXCOORD1.xyz) + normalize(v_TEXCOORD2.xyz);
    float s = Highlight(n, h) * SelfShadow(v_TEXCOORD1.xyz);
    pm_Colour = vec4(ps_c[1].rgb * s, ps_c[9].x);
}
)"});
}

// bump_diffuse_specular.vsh / .psh: bump_diffuse plus bump_specular in one pass, with the
// normal map as it is (this pair reads no bump scale).
std::string BumpDiffuseSpecularVertex()
{
    return TangentVertex("out vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\nout vec4 v_TEXCOORD2;\n", R"(
    v_TEXCOORD0 = vec4(in_TEXCOORD0, vs_c[14].xy);
    v_TEXCOORD1 = vec4(ToTangentSpace(vs_c[21].xyz - P, T, B, N), 1.0);
    v_TEXCOORD2 = vec4(ToTangentSpace(vs_c[16].xyz - P, T, B, N), vs_c[14].x);
)");
}

std::string BumpDiffuseSpecularPixel()
{
    return PixelProgram({"in vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\nin vec4 v_TEXCOORD2;\n",
                         "uniform sampler2D pm_s0;\nuniform sampler2D pm_s1;\n", kPixelLighting, kBumpNormal,
                         kSelfShadow, R"(
void main()
{
    vec3 n = BumpNormal(texture(pm_s0, v_TEXCOORD0.xy), v_TEXCOORD1.w);
    float shadow = SelfShadow(v_TEXCOORD1.xyz);
    float d = Lambert(n, v_TEXCOORD1.xyz) * shadow;
    float s = Highlight(n, normalize(v_TEXCOORD1.xyz) + normalize(v_TEXCOORD2.xyz)) * shadow;
    vec4 base = texture(pm_s1, v_TEXCOORD0.xy);
    pm_Colour = vec4(base.rgb * ps_c[0].rgb * d + ps_c[1].rgb * s, base.a * ps_c[9].x);
}
)"});
}

// Pixel side of the reflecting programs: the world normal bent by the normal map (stage 0)
// along the world tangent and binormal, and the reflection of the view direction about it
// looked up in the cube map of stage 1.
const char* const kBentReflection = R"(
uniform sampler2D pm_s0;
uniform samplerCube pm_s1;
vec4 BentReflection(vec2 uv, vec3 T, vec3 B, vec3 N, float scale, vec3 toEye)
{
    vec3 slope = texture(pm_s0, uv).xyz * 2.0 - 1.0;
    vec3 n = normalize(N + scale * (slope.x * T + slope.y * B));
    return texture(pm_s1, reflect(-normalize(toEye), n));
}
)";

// fake_bump_env_diffuse.vsh / .psh: a reflection bent by the normal map, lit by the light
// at c21 per vertex from the unbent normals (hence "fake": only the reflection has the
// relief), in the diffuse light colour c19.
std::string FakeBumpEnvDiffuseVertex()
{
    return TangentVertex("out vec4 v_COLOR0;\nout vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\n"
                         "out vec4 v_TEXCOORD2;\nout vec4 v_TEXCOORD3;\nout vec4 v_TEXCOORD4;\n",
                         R"(
    vec3 L = normalize(vs_c[21].xyz - P);
    v_COLOR0 = vec4(vs_c[19].rgb * max(dot(N, L), vs_c[14].x), vs_c[19].a);
    v_TEXCOORD0 = vec4(in_TEXCOORD0, vs_c[14].x, vs_c[12].x);
    v_TEXCOORD1 = vec4(T, vs_c[42].x);
    v_TEXCOORD2 = vec4(B, 0.0);
    v_TEXCOORD3 = vec4(N, 0.0);
    v_TEXCOORD4 = vec4(vs_c[16].xyz - P, 0.0);
)");
}

std::string FakeBumpEnvDiffusePixel()
{
    return PixelProgram(
        {"in vec4 v_COLOR0;\nin vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\nin vec4 v_TEXCOORD2;\n",
         "in vec4 v_TEXCOORD3;\nin vec4 v_TEXCOORD4;\n", kBentReflection, R"(
void main()
{
    vec4 env = BentReflection(v_TEXCOORD0.xy, v_TEXCOORD1.xyz, v_TEXCOORD2.xyz, v_TEXCOORD3.xyz,
                              v_TEXCOORD1.w, v_TEXCOORD4.xyz);
    pm_Colour = vec4(env.rgb * v_COLOR0.rgb, ps_c[9].x);
}
)"});
}

// bump_env.vsh / bump_env.psh: an unlit reflection bent by the normal map. Its inputs carry
// no tangent frame, so the frame is built around the normal (the relief's orientation on
// the surface is then arbitrary but steady). Coordinate sets 1 to 3 travel on unchanged as
// v_TEXCOORD1-3; this pixel program reads set 0 only.
std::string BumpEnvVertex()
{
    return VertexProgram(
        {kInPosition, kInNormal,
         "in vec2 in_TEXCOORD0;\nin vec2 in_TEXCOORD1;\nin vec2 in_TEXCOORD2;\nin vec2 in_TEXCOORD3;\n",
         "out vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\nout vec4 v_TEXCOORD2;\nout vec4 v_TEXCOORD3;\n",
         "out vec4 v_TEXCOORD4;\nout vec4 v_TEXCOORD5;\nout vec4 v_TEXCOORD6;\nout vec4 v_TEXCOORD7;\n",
         kClipPosition, kWorldTransform, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 N = WorldDirection(in_NORMAL0);
    vec3 T = normalize(cross(abs(N.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0), N));
    vec3 B = cross(N, T);
    v_TEXCOORD0 = vec4(in_TEXCOORD0, 0.0, 1.0);
    v_TEXCOORD1 = vec4(in_TEXCOORD1, 0.0, 1.0);
    v_TEXCOORD2 = vec4(in_TEXCOORD2, 0.0, 1.0);
    v_TEXCOORD3 = vec4(in_TEXCOORD3, 0.0, 1.0);
    v_TEXCOORD4 = vec4(T, vs_c[42].x);
    v_TEXCOORD5 = vec4(B, 0.0);
    v_TEXCOORD6 = vec4(N, 0.0);
    v_TEXCOORD7 = vec4(vs_c[16].xyz - P, 0.0);
}
)"});
}

std::string BumpEnvPixel()
{
    return PixelProgram({"in vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD4;\nin vec4 v_TEXCOORD5;\n",
                         "in vec4 v_TEXCOORD6;\nin vec4 v_TEXCOORD7;\n", kBentReflection, R"(
void main()
{
    vec4 env = BentReflection(v_TEXCOORD0.xy, v_TEXCOORD4.xyz, v_TEXCOORD5.xyz, v_TEXCOORD6.xyz,
                              v_TEXCOORD4.w, v_TEXCOORD7.xyz);
    pm_Colour = vec4(env.rgb, ps_c[9].x);
}
)"});
}

} // namespace

std::vector<BuiltInShaderInfo> BumpShaders()
{
    const std::vector<DeclarationUsage> tangents = {kPosition, kNormal, kTexCoord, kTangent, kBinormal};
    return {
        {"bump_specular.vsh", "bump_specular.psh", tangents, "c0, c4, c14, c16, c21, c42", "2",
         ShaderPass::PerLight, BumpSpecularVertex, BumpSpecularPixel},
        {"fake_bump_env_diffuse.vsh", "fake_bump_env_diffuse.psh", tangents,
         "c0, c4, c12, c14, c16, c19, c21, c42", "2C", ShaderPass::PerLight, FakeBumpEnvDiffuseVertex,
         FakeBumpEnvDiffusePixel},
        {"bump_diffuse.vsh", "bump_diffuse.psh", tangents, "c0, c4, c12, c21, c42", "22",
         ShaderPass::PerLight, BumpDiffuseVertex, BumpDiffusePixel},
        {"bump_diffuse_specular.vsh", "bump_diffuse_specular.psh", tangents, "c0, c4, c14, c16, c21", "22",
         ShaderPass::PerLight, BumpDiffuseSpecularVertex, BumpDiffuseSpecularPixel},
        {"bump.vsh", "bump.psh", tangents, "c0, c4, c14, c21, c42", "2", ShaderPass::PerLight, BumpVertex,
         BumpPixel},
        {"bump_env.vsh",
         "bump_env.psh",
         {kPosition, kNormal, kTexCoord, {kTexCoord.usage, 1}, {kTexCoord.usage, 2}, {kTexCoord.usage, 3}},
         "c0, c4-c6, c16, c42",
         "2C",
         ShaderPass::PerLight,
         BumpEnvVertex,
         BumpEnvPixel},
    };
}

} // namespace quarn
