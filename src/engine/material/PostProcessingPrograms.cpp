// The convolution blur programs. They draw the effect's quad (position, colour, texture
// coordinates) with world and view at identity: the projection's rows come in c4-c7, the
// offsets of the four taps of the pass in c0-c3 (see BlurShader), the tap weights in pixel
// c0-c3 and a colour to subtract in pixel c4.
#include "engine/material/BuiltInGlsl.h"
#include "engine/material/BuiltInInputs.h"
#include "engine/material/BuiltInShaderTable.h"
#include "platform/gfx/GfxEnums.h"

#include <string>

namespace quarn {

namespace {

using namespace glsl;

const char* const kQuadStart = R"(
in vec4 in_POSITION0;
in vec4 in_COLOR0;
in vec2 in_TEXCOORD0;
out vec4 v_COLOR0;
out vec4 v_TEXCOORD0;
out vec4 v_TEXCOORD1;
out vec4 v_TEXCOORD2;
out vec4 v_TEXCOORD3;
vec4 Tap(vec2 offset)
{
    return vec4(in_TEXCOORD0 + offset, 0.0, 1.0);
}
void main()
{
    gl_Position = in_POSITION0.x * vs_c[4] + in_POSITION0.y * vs_c[5] + in_POSITION0.z * vs_c[6] +
                  in_POSITION0.w * vs_c[7];
    v_COLOR0 = in_COLOR0;
    v_TEXCOORD0 = Tap(vs_c[0].xy);
    v_TEXCOORD1 = Tap(vs_c[1].xy);
    v_TEXCOORD2 = Tap(vs_c[2].xy);
    v_TEXCOORD3 = Tap(vs_c[3].xy);
)";

// blur.vsh and glare.vsh: the four taps.
std::string BlurVertex()
{
    return VertexProgram({kQuadStart, "}\n"});
}

// blur20.vsh: the four taps and four more, one and two texels further out on each side
// (-(3 + spread), -(4 + spread), +(3 + spread), +(4 + spread)), for the ps 2.0 blur.
std::string Blur20Vertex()
{
    return VertexProgram({"out vec4 v_TEXCOORD4;\nout vec4 v_TEXCOORD5;\nout vec4 v_TEXCOORD6;\n",
                          "out vec4 v_TEXCOORD7;\n", kQuadStart, R"(
    vec2 outwardsBefore = vs_c[1].xy - vs_c[0].xy;
    vec2 outwardsAfter = vs_c[3].xy - vs_c[2].xy;
    v_TEXCOORD4 = Tap(vs_c[1].xy + outwardsBefore);
    v_TEXCOORD5 = Tap(vs_c[1].xy + 2.0 * outwardsBefore);
    v_TEXCOORD6 = Tap(vs_c[3].xy + outwardsAfter);
    v_TEXCOORD7 = Tap(vs_c[3].xy + 2.0 * outwardsAfter);
}
)"});
}

// The four taps, each from its own stage (the ps 1.1 blur binds the source to stages 0-3).
const char* const kFourStageSum = R"(
in vec4 v_COLOR0;
in vec4 v_TEXCOORD0;
in vec4 v_TEXCOORD1;
in vec4 v_TEXCOORD2;
in vec4 v_TEXCOORD3;
uniform sampler2D pm_s0;
uniform sampler2D pm_s1;
uniform sampler2D pm_s2;
uniform sampler2D pm_s3;
vec4 Sum()
{
    return texture(pm_s0, v_TEXCOORD0.xy) * ps_c[0] + texture(pm_s1, v_TEXCOORD1.xy) * ps_c[1] +
           texture(pm_s2, v_TEXCOORD2.xy) * ps_c[2] + texture(pm_s3, v_TEXCOORD3.xy) * ps_c[3];
}
)";

// blur.psh: the weighted sum of the four taps.
std::string BlurPixel()
{
    return PixelProgram({kFourStageSum, R"(
void main()
{
    pm_Colour = Sum() * v_COLOR0;
}
)"});
}

// glare.psh: the weighted sum less the subtract colour (pixel c4), so only what is brighter
// than it remains to be added onto the picture.
std::string GlarePixel()
{
    return PixelProgram({kFourStageSum, R"(
void main()
{
    pm_Colour = max(Sum() - ps_c[4], 0.0) * v_COLOR0;
}
)"});
}

// blur20.psh: eight taps from stage 0, the inner four weighted by c0-c3, the outer four by
// the components of c5, less the subtract colour c4.
std::string Blur20Pixel()
{
    return PixelProgram({R"(
in vec4 v_COLOR0;
in vec4 v_TEXCOORD0;
in vec4 v_TEXCOORD1;
in vec4 v_TEXCOORD2;
in vec4 v_TEXCOORD3;
in vec4 v_TEXCOORD4;
in vec4 v_TEXCOORD5;
in vec4 v_TEXCOORD6;
in vec4 v_TEXCOORD7;
uniform sampler2D pm_s0;
void main()
{
    vec4 sum = texture(pm_s0, v_TEXCOORD0.xy) * ps_c[0] + texture(pm_s0, v_TEXCOORD1.xy) * ps_c[1] +
               texture(pm_s0, v_TEXCOORD2.xy) * ps_c[2] + texture(pm_s0, v_TEXCOORD3.xy) * ps_c[3] +
               texture(pm_s0, v_TEXCOORD4.xy) * ps_c[5].x + texture(pm_s0, v_TEXCOORD5.xy) * ps_c[5].y +
               texture(pm_s0, v_TEXCOORD6.xy) * ps_c[5].z + texture(pm_s0, v_TEXCOORD7.xy) * ps_c[5].w;
    pm_Colour = max(sum - ps_c[4], 0.0) * v_COLOR0;
}
)"});
}

} // namespace

std::vector<BuiltInShaderInfo> PostProcessingShaders()
{
    namespace gfx = pallomir::gfx;
    const std::vector<DeclarationUsage> quad = {kPosition, kColor, kTexCoord};
    const std::uint32_t fvf = gfx::FVF_XYZ | gfx::FVF_DIFFUSE | gfx::FVF_TEX1;
    return {
        {"blur20.vsh", "blur20.psh", quad, "c0-c4", "2", ShaderPass::Other, Blur20Vertex, Blur20Pixel, fvf},
        {"glare.vsh", "glare.psh", quad, "c0-c4", "2222", ShaderPass::Other, BlurVertex, GlarePixel, fvf},
        {"blur.vsh", "blur.psh", quad, "c0-c4", "2222", ShaderPass::Other, BlurVertex, BlurPixel, fvf},
    };
}

} // namespace quarn
