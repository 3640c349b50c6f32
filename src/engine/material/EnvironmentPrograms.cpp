// The environment programs: reflections of an environment cube map. Stage 0 holds the base
// texture, stage 1 the cube map, looked up along the world-space reflection of the view
// direction (camera at c16) about the normal.
#include "engine/material/BuiltInGlsl.h"
#include "engine/material/BuiltInInputs.h"
#include "engine/material/BuiltInShaderTable.h"

#include <string>

namespace quarn {

namespace {

using namespace glsl;

const char* const kEnvironmentInputs = "in vec4 in_POSITION0;\nin vec3 in_NORMAL0;\nin vec2 in_TEXCOORD0;\n";

// Base coordinates, the reflection vector, the normal and the light direction. The light
// direction travels packed into a colour (× 0.5 + 0.5, c13), as colour interpolators carry
// unsigned values.
const char* const kReflectionStart = R"(
out vec4 v_COLOR0;
out vec4 v_TEXCOORD0;
out vec4 v_TEXCOORD1;
out vec4 v_TEXCOORD2;
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 N = WorldDirection(in_NORMAL0);
    vec3 V = normalize(vs_c[16].xyz - P);
    v_TEXCOORD0 = vec4(in_TEXCOORD0, 0.0, vs_c[12].x);
    v_TEXCOORD1 = vec4(reflect(-V, N), vs_c[12].x);
    v_TEXCOORD2 = vec4(N, 0.0);
    v_COLOR0 = vec4(normalize(vs_c[21].xyz - P) * vs_c[13].xyz + vs_c[13].xyz, vs_c[12].x);
)";

const char* const kReflectionPixelStart = R"(
in vec4 v_COLOR0;
in vec4 v_TEXCOORD0;
in vec4 v_TEXCOORD1;
in vec4 v_TEXCOORD2;
uniform sampler2D pm_s0;
uniform samplerCube pm_s1;
void main()
{
    vec3 l = v_COLOR0.xyz * 2.0 - 1.0;
    vec4 base = texture(pm_s0, v_TEXCOORD0.xy);
    vec4 env = texture(pm_s1, v_TEXCOORD1.xyz);
)";

// With the diffuse light colour c19 as v_COLOR1.
std::string LitReflectionVertex()
{
    return VertexProgram({kEnvironmentInputs, "out vec4 v_COLOR1;\n", kClipPosition, kWorldTransform,
                          kReflectionStart, "    v_COLOR1 = vs_c[19];\n}\n"});
}

// envmap.vsh / envmap.psh, a per-light pass: the base texture times the reflection (the
// base acting as the surface's tint), lit per pixel by the light at c21 in the diffuse
// light colour c19.
std::string EnvMapPixel()
{
    return PixelProgram({"in vec4 v_COLOR1;\n", kPixelLighting, kReflectionPixelStart, R"(
    float d = Lambert(v_TEXCOORD2.xyz, l);
    pm_Colour = vec4(base.rgb * env.rgb * v_COLOR1.rgb * d, base.a * ps_c[9].x);
}
)"});
}

// envmap_diffuse.vsh / envmap_diffuse.psh: the base texture plus the reflection weighted by
// the stage's scalar (pixel c6), the sum lit like envmap.
std::string EnvMapDiffusePixel()
{
    return PixelProgram({"in vec4 v_COLOR1;\n", kPixelLighting, kReflectionPixelStart, R"(
    float d = Lambert(v_TEXCOORD2.xyz, l);
    pm_Colour = vec4((base.rgb + env.rgb * ps_c[6].x) * v_COLOR1.rgb * d, base.a * ps_c[9].x);
}
)"});
}

// envmap_specular.vsh / envmap_specular.psh: the base texture times the reflection, unlit,
// plus the highlight of the light at c21 along the reflection vector (Phong) in the
// specular light colour of pixel c1 with the exponent of pixel c5.
std::string EnvMapSpecularVertex()
{
    return VertexProgram({kEnvironmentInputs, kClipPosition, kWorldTransform, kReflectionStart, "}\n"});
}

std::string EnvMapSpecularPixel()
{
    return PixelProgram({kPixelLighting, kReflectionPixelStart, R"(
    float s = Highlight(v_TEXCOORD1.xyz, l);
    pm_Colour = vec4(base.rgb * env.rgb + ps_c[1].rgb * s, base.a * ps_c[9].x);
}
)"});
}

// envmap_diffuse_specular.vsh, pixels through the stages: the light sits at the camera.
// Diffuse colour c19 × N·V, a white highlight N·V to the power c15 (at least 1) as the
// specular colour, the base coordinates for every stage and the reflection vector in
// place of stage 1's, where the cube map goes.
std::string EnvMapDiffuseSpecularVertex()
{
    return VertexProgram({kEnvironmentInputs, kFixedFunctionOutputs, kClipPosition, kWorldTransform, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 N = WorldDirection(in_NORMAL0);
    vec3 V = normalize(vs_c[16].xyz - P);
    float d = max(dot(N, V), 0.0);
    v_COLOR0 = vec4(vs_c[19].rgb * d, vs_c[19].a);
    v_COLOR1 = vec4(vec3(pow(d, max(vs_c[15].x, 1.0))), 0.0);
    SetTexCoords(vec4(in_TEXCOORD0, 0.0, vs_c[12].x));
    v_TEXCOORD1 = vec4(reflect(-V, N), vs_c[12].x);
}
)"});
}

} // namespace

std::vector<BuiltInShaderInfo> EnvironmentShaders()
{
    const std::vector<DeclarationUsage> inputs = {kPosition, kNormal, kTexCoord};
    return {
        {"envmap_specular.vsh", "envmap_specular.psh", inputs, "c0, c4-c6, c12, c13, c16, c21", "2C",
         ShaderPass::PerLight, EnvMapSpecularVertex, EnvMapSpecularPixel},
        {"envmap.vsh", "envmap.psh", inputs, "c0, c4, c12, c13, c16, c19, c21", "2C", ShaderPass::PerLight,
         LitReflectionVertex, EnvMapPixel},
        {"envmap_diffuse_specular.vsh", nullptr, inputs, "c0, c4-c6, c12, c15, c16, c19", "2C",
         ShaderPass::PerLight, EnvMapDiffuseSpecularVertex, nullptr},
        {"envmap_diffuse.vsh", "envmap_diffuse.psh", inputs, "c0, c4, c12, c13, c16, c19, c21", "2C",
         ShaderPass::PerLight, LitReflectionVertex, EnvMapDiffusePixel},
    };
}

} // namespace quarn
