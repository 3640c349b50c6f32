// The lighting programs: the ambient pass, the per-vertex ambient and diffuse programs for
// one to five lights (and the one that loops over i0 lights, skinned or not), per-pixel
// diffuse, specular, the alpha-map programs of the alpha pass and the shadow volume.
#include "engine/material/BuiltInGlsl.h"
#include "engine/material/BuiltInInputs.h"
#include "engine/material/BuiltInShaderTable.h"

#include <string>

namespace quarn {

namespace {

using namespace glsl;

// ambient.vsh / ambient.psh, the ambient pass: the surface in the colour of c17 (the
// material's ambient times the lights' ambient, plus its emissive).
std::string AmbientVertex()
{
    return VertexProgram({kInPosition, "out vec4 v_COLOR0;\n", kClipPosition, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    v_COLOR0 = vs_c[17];
}
)"});
}

std::string AmbientPixel()
{
    return PixelProgram({R"(
in vec4 v_COLOR0;
void main()
{
    pm_Colour = v_COLOR0;
}
)"});
}

// The start of the per-vertex ambient and diffuse programs: world position P and normal N.
const char* const kLitStart = R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 N = WorldNormal(in_NORMAL0);
    vec4 diffuse = vs_c[14];
    vec4 ambientSum = vs_c[14];
)";

// The first i0.x lights, at most five (c21-c25, c26-c30, c36-c40); the render queue loops
// from light 0 in steps of 1. Each adds its colour times N·L; the ambient sum ends as that
// of all lights looped over. The loop's fixed bound lets the compiler unroll it into reads
// of fixed registers, which the software rasteriser compiles several times faster than
// indexed reads.
const char* const kLightLoop = R"(
    for (int i = 0; i < 5; ++i) {
        if (i < vs_i[0].x) {
            diffuse += vs_c[36 + i] * max(dot(N, normalize(vs_c[21 + i].xyz - P)), vs_c[14].x);
            ambientSum = vs_c[26 + i];
        }
    }
)";

// Emissive (c41) + ambient (c17) × the lights' ambient + diffuse (c19) × the lights; alpha
// is the diffuse alpha, as fixed-function lighting gives it.
std::string LitEnd(bool textured)
{
    std::string end = R"(
    vec4 colour = vs_c[41] + vs_c[17] * ambientSum + vs_c[19] * diffuse;
    v_COLOR0 = vec4(colour.rgb, vs_c[19].a);
    v_COLOR1 = vs_c[14];
)";
    end += textured ? "    SetTexCoords(vec4(in_TEXCOORD0, vs_c[14].x, vs_c[12].x));\n}\n"
                    : "    SetTexCoords(vs_c[14]);\n}\n";
    return end;
}

// amb_diffuse_<n>_light(s)[_no_tex].vsh: the lights unrolled, pixels through the stages
// (with texture coordinates for them unless "no_tex").
std::string AmbDiffuseLightsVertex(int lights, bool textured)
{
    std::string body;
    for (int i = 0; i < lights; ++i) {
        body += "    diffuse += vs_c[" + std::to_string(36 + i) + "] * max(dot(N, normalize(vs_c[" +
                std::to_string(21 + i) + "].xyz - P)), vs_c[14].x);\n";
        body += "    ambientSum = vs_c[" + std::to_string(26 + i) + "];\n";
    }
    return VertexProgram({kInPosition, kInNormal, textured ? kInTexCoord : "", kFixedFunctionOutputs,
                          kClipPosition, kWorldTransform, kWorldNormal, kLitStart, body, LitEnd(textured)});
}

template <int lights, bool textured> std::string AmbDiffuseLights()
{
    return AmbDiffuseLightsVertex(lights, textured);
}

// amb_diffuse.vsh: the same over the i0 lights.
std::string AmbDiffuseIndexed()
{
    return VertexProgram({kInPosition, kInNormal, kInTexCoord, kFixedFunctionOutputs, kClipPosition,
                          kWorldTransform, kWorldNormal, kLitStart, kLightLoop, LitEnd(true)});
}

// amb_diffuse_skinned.vsh: amb_diffuse.vsh for skinned meshes. A vertex is the weighted
// sum of its (up to four) bones' transforms, normalised by the weights' sum; bone b's world
// matrix, transposed, lies in the four registers from c64 + 4b, and the result goes to clip
// space through V·P (c56-c59). A vertex without weights keeps the object's own W·V·P and
// is lit as it stands.
std::string AmbDiffuseSkinned()
{
    return VertexProgram({kInPosition, kInNormal, kInTexCoord, kInBlend, kFixedFunctionOutputs, kClipPosition,
                          R"(
void AddBone(float weight, float index, inout vec3 P, inout vec3 N)
{
    int bone = 64 + 4 * clamp(int(index + 0.5), 0, 47);
    P += weight * vec3(dot(in_POSITION0, vs_c[bone]), dot(in_POSITION0, vs_c[bone + 1]),
                       dot(in_POSITION0, vs_c[bone + 2]));
    N += weight * vec3(dot(in_NORMAL0, vs_c[bone].xyz), dot(in_NORMAL0, vs_c[bone + 1].xyz),
                       dot(in_NORMAL0, vs_c[bone + 2].xyz));
}
void main()
{
    vec3 P = vs_c[14].xyz;
    vec3 N = vs_c[14].xyz;
    float total = dot(in_BLENDWEIGHT0, vs_c[12]);
    if (total > 0.0) {
        for (int k = 0; k < 4; ++k)
            AddBone(in_BLENDWEIGHT0[k] / total, in_BLENDINDICES0[k], P, N);
        vec4 world = vec4(P, vs_c[12].x);
        gl_Position = vec4(dot(world, vs_c[56]), dot(world, vs_c[57]), dot(world, vs_c[58]),
                           dot(world, vs_c[59]));
    } else {
        gl_Position = ClipPosition(in_POSITION0);
        P = in_POSITION0.xyz;
        N = in_NORMAL0;
    }
    N = normalize(N);
    vec4 diffuse = vs_c[14];
    vec4 ambientSum = vs_c[14];
)",
                          kLightLoop, LitEnd(true)});
}

// diffuse.vsh / diffuse.psh, a per-light pass: the texture of stage 0 lit per pixel by the
// light at c21 in the diffuse light colour of pixel c0.
std::string DiffuseVertex()
{
    return VertexProgram({kInPosition, kInNormal, kInTexCoord,
                          "out vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\n", "out vec4 v_TEXCOORD2;\n",
                          kClipPosition, kWorldTransform, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    v_TEXCOORD0 = vec4(in_TEXCOORD0, 0.0, 1.0);
    v_TEXCOORD1 = vec4(WorldDirection(in_NORMAL0), 0.0);
    v_TEXCOORD2 = vec4(vs_c[21].xyz - P, 0.0);
}
)"});
}

std::string DiffusePixel()
{
    return PixelProgram({"in vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\nin vec4 v_TEXCOORD2;\n",
                         "uniform sampler2D pm_s0;\n", kPixelLighting, R"(
void main()
{
    vec4 base = texture(pm_s0, v_TEXCOORD0.xy);
    float d = Lambert(v_TEXCOORD1.xyz, v_TEXCOORD2.xyz);
    pm_Colour = vec4(base.rgb * ps_c[0].rgb * d, base.a * ps_c[9].x);
}
)"});
}

// specular.vsh / specular.psh, a per-light pass: the highlight of the light at c21 seen
// from the camera (c16), per pixel (Blinn), in the specular light colour c20, with the
// exponent of pixel c5. Surfaces facing away from the light get none.
std::string SpecularVertex()
{
    return VertexProgram({kInPosition, kInNormal, "out vec4 v_COLOR1;\nout vec4 v_TEXCOORD1;\n",
                          "out vec4 v_TEXCOORD2;\nout vec4 v_TEXCOORD3;\n", kClipPosition, kWorldTransform,
                          kWorldNormal, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    v_TEXCOORD1 = vec4(WorldNormal(in_NORMAL0), 0.0);
    v_TEXCOORD2 = vec4(vs_c[21].xyz - P, 0.0);
    v_TEXCOORD3 = vec4(vs_c[16].xyz - P, 0.0);
    v_COLOR1 = vs_c[20];
}
)"});
}

std::string SpecularPixel()
{
    return PixelProgram(
        {"in vec4 v_COLOR1;\nin vec4 v_TEXCOORD1;\nin vec4 v_TEXCOORD2;\nin vec4 v_TEXCOORD3;\n",
         kPixelLighting, R"(
void main()
{
    vec3 l = normalize(v_TEXCOORD2.xyz);
    vec3 v = normalize(v_TEXCOORD3.xyz);
    float s = dot(v_TEXCOORD1.xyz, l) > 0.0 ? Highlight(v_TEXCOORD1.xyz, l + v) : 0.0;
    pm_Colour = vec4(v_COLOR1.rgb * s, ps_c[9].x);
}
)"});
}

// diffuse_specular.vsh, a per-light pass through the stages: per-vertex diffuse (c19 × N·L)
// as the diffuse colour and a Blinn highlight (c20, power c15, at least 1) as the specular
// colour, which the stages add when the material has specular on.
std::string DiffuseSpecularVertex()
{
    return VertexProgram(
        {kInPosition, kInNormal, kInTexCoord, kFixedFunctionOutputs, kClipPosition, kWorldTransform, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 N = WorldDirection(in_NORMAL0);
    vec3 L = normalize(vs_c[21].xyz - P);
    vec3 V = normalize(vs_c[16].xyz - P);
    float d = max(dot(N, L), vs_c[14].x);
    float s = d > vs_c[14].x ? pow(max(dot(N, normalize(L + V)), vs_c[14].x), max(vs_c[15].x, 1.0)) : 0.0;
    v_COLOR0 = vec4(vs_c[19].rgb * d, vs_c[19].a);
    v_COLOR1 = vec4(vs_c[20].rgb * s, vs_c[20].a);
    SetTexCoords(vec4(in_TEXCOORD0, 0.0, 1.0));
}
)"});
}

// amb_diffuse_perpixel[_tex].vsh/.psh, the diffuse pass of slot 1: pixel c4 (ambient and
// emissive, given with the first light only) plus the diffuse light colour c19 × N·L per
// pixel, times the texture of stage 0 in the "_tex" form.
std::string PerPixelVertex(bool textured)
{
    return VertexProgram(
        {kInPosition, kInNormal, textured ? kInTexCoord : "",
         "out vec4 v_COLOR0;\nout vec4 v_TEXCOORD0;\nout vec4 v_TEXCOORD1;\nout vec4 v_TEXCOORD2;\n",
         kClipPosition, kWorldTransform, kWorldNormal, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    v_COLOR0 = vs_c[19];
    v_TEXCOORD1 = vec4(WorldNormal(in_NORMAL0), 0.0);
    v_TEXCOORD2 = vec4(vs_c[21].xyz - P, 0.0);
)",
         textured ? "    v_TEXCOORD0 = vec4(in_TEXCOORD0, 0.0, 1.0);\n}\n"
                  : "    v_TEXCOORD0 = vec4(0.0);\n}\n"});
}

std::string PerPixelPixel(bool textured)
{
    return PixelProgram(
        {"in vec4 v_COLOR0;\nin vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\nin vec4 v_TEXCOORD2;\n",
         textured ? "uniform sampler2D pm_s0;\n" : "", kPixelLighting, R"(
void main()
{
    vec3 lit = ps_c[4].rgb + v_COLOR0.rgb * Lambert(v_TEXCOORD1.xyz, v_TEXCOORD2.xyz);
)",
         textured ? "    vec4 base = texture(pm_s0, v_TEXCOORD0.xy);\n" : "    vec4 base = vec4(1.0);\n",
         "    pm_Colour = vec4(lit * base.rgb, base.a * ps_c[9].x);\n}\n"});
}

std::string PerPixelVertexPlain()
{
    return PerPixelVertex(false);
}
std::string PerPixelVertexTextured()
{
    return PerPixelVertex(true);
}
std::string PerPixelPixelPlain()
{
    return PerPixelPixel(false);
}
std::string PerPixelPixelTextured()
{
    return PerPixelPixel(true);
}

// alphamap[_notex].vsh, the alpha pass of slot 6: emissive (c41) + ambient (c17) + diffuse
// (c19) × the i0 lights' colours × N·L, per vertex.
std::string AlphaMapVertex()
{
    return VertexProgram({kInPosition, kInNormal, kInTexCoord, "out vec4 v_COLOR0;\nout vec4 v_TEXCOORD0;\n",
                          kClipPosition, kWorldTransform, kWorldNormal, R"(
void main()
{
    gl_Position = ClipPosition(in_POSITION0);
    vec3 P = WorldPosition(in_POSITION0);
    vec3 N = WorldNormal(in_NORMAL0);
    vec4 diffuse = vs_c[14];
    for (int i = 0; i < 5; ++i)
        if (i < vs_i[0].x)
            diffuse += vs_c[36 + i] * max(dot(N, normalize(vs_c[21 + i].xyz - P)), vs_c[14].x);
    vec4 colour = vs_c[41] + vs_c[17] + vs_c[19] * diffuse;
    v_COLOR0 = vec4(colour.rgb, vs_c[19].a);
    v_TEXCOORD0 = vec4(in_TEXCOORD0, 0.0, 1.0);
}
)"});
}

// alphamap.psh: the stage-0 texture (a diffuse image with its mask in alpha) lit, its
// alpha times the opacity (c9).
std::string AlphaMapPixel()
{
    return PixelProgram({"in vec4 v_COLOR0;\nin vec4 v_TEXCOORD0;\nuniform sampler2D pm_s0;\n", R"(
void main()
{
    vec4 texel = texture(pm_s0, v_TEXCOORD0.xy);
    pm_Colour = vec4(texel.rgb * v_COLOR0.rgb, texel.a * ps_c[9].x);
}
)"});
}

// alphamap_notex.psh: the lit colour alone; the stage-0 texture gives only the mask (its
// colour is the material's diffuse colour, which the lighting holds already).
std::string AlphaMapNoTexPixel()
{
    return PixelProgram({"in vec4 v_COLOR0;\nin vec4 v_TEXCOORD0;\nuniform sampler2D pm_s0;\n", R"(
void main()
{
    vec4 texel = texture(pm_s0, v_TEXCOORD0.xy);
    pm_Colour = vec4(v_COLOR0.rgb, texel.a * ps_c[9].x);
}
)"});
}

// shadowvolume.vsh: the mesh as its shadow volume. A vertex whose normal points away from
// the light (c21) is pushed away from it by c52.x object units; the others stay. The light
// comes into object space through c44-c47, the object's inverse world matrix transposed
// (one column a register, like c4-c7). Volumes are drawn into the stencil buffer with
// colour writes off; drawn visibly they are opaque white.
std::string ShadowVolumeVertex()
{
    return VertexProgram({kInPosition, kInNormal, kFixedFunctionOutputs, kClipPosition, R"(
void main()
{
    vec4 light = vec4(vs_c[21].xyz, vs_c[12].x);
    vec3 lightInObject = vec3(dot(light, vs_c[44]), dot(light, vs_c[45]), dot(light, vs_c[46]));
    vec3 away = in_POSITION0.xyz - lightInObject;
    vec4 p = in_POSITION0;
    if (dot(in_NORMAL0, away) > vs_c[14].x)
        p = vec4(in_POSITION0.xyz + normalize(away) * vs_c[52].x, vs_c[12].x);
    gl_Position = ClipPosition(p);
    v_COLOR0 = vs_c[12];
    v_COLOR1 = vs_c[14];
    SetTexCoords(vs_c[14]);
}
)"});
}

} // namespace

std::vector<BuiltInShaderInfo> LightingShaders()
{
    const std::vector<DeclarationUsage> lit = {kPosition, kNormal};
    const std::vector<DeclarationUsage> litTextured = {kPosition, kNormal, kTexCoord};
    const char* const lights1 = "c0, c4, c8, c12, c14, c17, c19, c21, c26, c36, c41";
    return {
        {"amb_diffuse_3_lights_no_tex.vsh", nullptr, lit,
         "c0, c4, c8, c14, c17, c19, c21-c23, c26-c28, c36-c38, c41", "", ShaderPass::Alpha,
         AmbDiffuseLights<3, false>, nullptr},
        {"amb_diffuse_1_light.vsh", nullptr, litTextured, lights1, "2", ShaderPass::Alpha,
         AmbDiffuseLights<1, true>, nullptr},
        {"amb_diffuse.vsh", nullptr, litTextured, lights1, "2", ShaderPass::Alpha, AmbDiffuseIndexed,
         nullptr},
        {"amb_diffuse_skinned.vsh",
         nullptr,
         {kPosition, kNormal, kTexCoord, kBlendWeight, kBlendIndices},
         "c0, c12, c14, c17, c19, c21, c26, c36, c41, c56",
         "2",
         ShaderPass::Alpha,
         AmbDiffuseSkinned,
         nullptr},
        {"amb_diffuse_perpixel.vsh", "amb_diffuse_perpixel.psh", lit, "c0, c4, c8, c19, c21", "",
         ShaderPass::Diffuse, PerPixelVertexPlain, PerPixelPixelPlain},
        {"amb_diffuse_5_lights.vsh", nullptr, litTextured, "c0, c4, c8, c12, c14, c17, c19, c21-c30, c36-c41",
         "2", ShaderPass::Alpha, AmbDiffuseLights<5, true>, nullptr},
        {"amb_diffuse_4_lights.vsh", nullptr, litTextured,
         "c0, c4, c8, c12, c14, c17, c19, c21-c24, c26-c29, c36-c39, c41", "2", ShaderPass::Alpha,
         AmbDiffuseLights<4, true>, nullptr},
        {"specular.vsh", "specular.psh", lit, "c0, c4, c8, c16, c20, c21", "", ShaderPass::PerLight,
         SpecularVertex, SpecularPixel},
        {"amb_diffuse_2_lights.vsh", nullptr, litTextured,
         "c0, c4, c8, c12, c14, c17, c19, c21, c22, c26, c27, c36, c37, c41", "2", ShaderPass::Alpha,
         AmbDiffuseLights<2, true>, nullptr},
        {"amb_diffuse_3_lights.vsh", nullptr, litTextured,
         "c0, c4, c8, c12, c14, c17, c19, c21-c23, c26-c28, c36-c38, c41", "2", ShaderPass::Alpha,
         AmbDiffuseLights<3, true>, nullptr},
        {"diffuse.vsh", "diffuse.psh", litTextured, "c0, c4, c21", "2", ShaderPass::PerLight, DiffuseVertex,
         DiffusePixel},
        {"alphamap.vsh", "alphamap.psh", litTextured, "c0, c4, c8, c14, c17, c19, c21, c36, c41", "2",
         ShaderPass::Alpha, AlphaMapVertex, AlphaMapPixel},
        {"shadowvolume.vsh", nullptr, lit, "c0, c12, c14, c21, c44, c52", "", ShaderPass::Other,
         ShadowVolumeVertex, nullptr},
        {"amb_diffuse_5_lights_no_tex.vsh", nullptr, lit, "c0, c4, c8, c14, c17, c19, c21-c30, c36-c41", "",
         ShaderPass::Alpha, AmbDiffuseLights<5, false>, nullptr},
        {"diffuse_specular.vsh", nullptr, litTextured, "c0, c4, c14-c16, c19-c21", "2", ShaderPass::PerLight,
         DiffuseSpecularVertex, nullptr},
        {"amb_diffuse_1_light_no_tex.vsh", nullptr, lit, "c0, c4, c8, c14, c17, c19, c21, c26, c36, c41", "",
         ShaderPass::Alpha, AmbDiffuseLights<1, false>, nullptr},
        {"alphamap_notex.vsh", "alphamap_notex.psh", litTextured, "c0, c4, c8, c14, c17, c19, c21, c36, c41",
         "2", ShaderPass::Alpha, AlphaMapVertex, AlphaMapNoTexPixel},
        {"ambient.vsh",
         "ambient.psh",
         {kPosition},
         "c0, c17",
         "",
         ShaderPass::Ambient,
         AmbientVertex,
         AmbientPixel},
        {"amb_diffuse_2_lights_no_tex.vsh", nullptr, lit,
         "c0, c4, c8, c14, c17, c19, c21, c22, c26, c27, c36, c37, c41", "", ShaderPass::Alpha,
         AmbDiffuseLights<2, false>, nullptr},
        {"amb_diffuse_perpixel_tex.vsh", "amb_diffuse_perpixel_tex.psh", litTextured, "c0, c4, c8, c19, c21",
         "2", ShaderPass::Diffuse, PerPixelVertexTextured, PerPixelPixelTextured},
        {"amb_diffuse_4_lights_no_tex.vsh", nullptr, lit,
         "c0, c4, c8, c14, c17, c19, c21-c24, c26-c29, c36-c39, c41", "", ShaderPass::Alpha,
         AmbDiffuseLights<4, false>, nullptr},
    };
}

} // namespace quarn
