/*
 * Assembles complete GLSL source from text: the version line, the constants of the vertex or pixel
 * side, then the caller's parts in the order given. The string constants are such parts, holding
 * helper functions or outputs for a main() that follows them. Order matters because GLSL needs a
 * function declared before its first call.
 */
#include "engine/material/BuiltInGlsl.h"

#include "platform/gfx/ShaderInterface.h"

namespace quarn::glsl {

namespace {

std::string Join(std::string head, std::initializer_list<std::string_view> parts)
{
    for (std::string_view part : parts)
        head += part;
    return head;
}

} // namespace

std::string VertexProgram(std::initializer_list<std::string_view> parts)
{
    return Join(std::string("#version 330 core\n") + pallomir::gfx::kVertexConstantsGlsl, parts);
}

std::string PixelProgram(std::initializer_list<std::string_view> parts)
{
    return Join(std::string("#version 330 core\n") + pallomir::gfx::kPixelConstantsGlsl +
                    "out vec4 pm_Colour;\n",
                parts);
}

const char* const kClipPosition = R"(
vec4 ClipPosition(vec4 p)
{
    return vec4(dot(p, vs_c[0]), dot(p, vs_c[1]), dot(p, vs_c[2]), dot(p, vs_c[3]));
}
)";

const char* const kWorldTransform = R"(
vec3 WorldPosition(vec4 p)
{
    return vec3(dot(p, vs_c[4]), dot(p, vs_c[5]), dot(p, vs_c[6]));
}
vec3 WorldDirection(vec3 v)
{
    return normalize(vec3(dot(v, vs_c[4].xyz), dot(v, vs_c[5].xyz), dot(v, vs_c[6].xyz)));
}
)";

// Going through the inverse keeps normals perpendicular to the surface when W scales its axes
// unequally.
const char* const kWorldNormal = R"(
vec3 WorldNormal(vec3 n)
{
    return normalize(vec3(dot(n, vs_c[8].xyz), dot(n, vs_c[9].xyz), dot(n, vs_c[10].xyz)));
}
)";

// SetTexCoords overwrites all eight sets, so a stage that needs other coordinates must be written
// after the call.
const char* const kFixedFunctionOutputs = R"(
out vec4 v_COLOR0;
out vec4 v_COLOR1;
out vec4 v_TEXCOORD0;
out vec4 v_TEXCOORD1;
out vec4 v_TEXCOORD2;
out vec4 v_TEXCOORD3;
out vec4 v_TEXCOORD4;
out vec4 v_TEXCOORD5;
out vec4 v_TEXCOORD6;
out vec4 v_TEXCOORD7;
void SetTexCoords(vec4 t)
{
    v_TEXCOORD0 = t;
    v_TEXCOORD1 = t;
    v_TEXCOORD2 = t;
    v_TEXCOORD3 = t;
    v_TEXCOORD4 = t;
    v_TEXCOORD5 = t;
    v_TEXCOORD6 = t;
    v_TEXCOORD7 = t;
}
)";

// The exponent's floor of 1 keeps pow defined when the dot product is 0.
const char* const kPixelLighting = R"(
float Lambert(vec3 n, vec3 l)
{
    return max(dot(normalize(n), normalize(l)), 0.0);
}
float Highlight(vec3 n, vec3 h)
{
    return pow(max(dot(normalize(n), normalize(h)), 0.0), max(ps_c[5].x, 1.0));
}
)";

// A texel of (0.75, 0.5, 1) decodes to (0.5, 0, 1); scale 2 makes it (1, 0, 1), normalised to
// about (0.71, 0, 0.71).
const char* const kBumpNormal = R"(
vec3 BumpNormal(vec4 texel, float scale)
{
    vec3 n = texel.xyz * 2.0 - 1.0;
    return normalize(vec3(n.xy * scale, n.z));
}
)";

} // namespace quarn::glsl
