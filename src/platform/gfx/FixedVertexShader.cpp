/*
 * Writes the GLSL vertex shader for a fixed-function vertex key as one string. Pre-transformed
 * vertices take a short path that maps pixels straight to clip space; the others go through eye
 * space, where lighting, texture coordinate generation and fog work. The emitters share names in
 * the generated main: P and N must be declared before EmitTexCoords, and v_COLOR1 written before
 * EmitFog. Both paths keep that order.
 */
#include "platform/gfx/FixedFunction.h"

#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/Shader.h"

#include <string>

namespace pallomir::gfx {

namespace {

std::string Num(int value)
{
    return std::to_string(value);
}

// A texture coordinate set as the pipeline sees it: missing components read 1 for the
// first one after the set and 0 after that, so that a 2D set transformed by a 4x4 matrix
// picks up the third row as its translation.
std::string ExpandSet(int set, int size)
{
    const std::string in = "in_TEXCOORD" + Num(set);
    switch (size) {
    case 1:
        return "vec4(" + in + ".x, 1.0, 0.0, 0.0)";
    case 2:
        return "vec4(" + in + ".xy, 1.0, 0.0)";
    case 3:
        return "vec4(" + in + ".xyz, 1.0)";
    case 4:
        return in;
    default:
        // An absent set must not name its input, since EmitInputs declares no attribute of size 0.
        return "vec4(0.0, 0.0, 0.0, 1.0)";
    }
}

// Picks the vertex colour only if colorVertex is on, the source asks for it and the vertex has it;
// otherwise the material uniform stands in. The numbering is shifted by one: MCS_COLOR1 means
// color0 and MCS_COLOR2 means color1.
std::string MaterialColour(uint8_t source, const FixedVertexKey& key, const char* material)
{
    if (key.colorVertex && source == MCS_COLOR1 && key.color0) return "vtxColor0";
    if (key.colorVertex && source == MCS_COLOR2 && key.color1) return "vtxColor1";
    return material;
}

// The attribute locations are fixed whatever the key holds: position 0, normal 1, colours 2 and 3,
// texture set n at 4 + n. Whatever feeds the vertices has to use the same numbers.
void EmitInputs(std::string& s, const FixedVertexKey& key)
{
    s += "layout(location = 0) in vec4 in_POSITION0;\n";
    if (key.normal) s += "layout(location = 1) in vec3 in_NORMAL0;\n";
    if (key.color0) s += "layout(location = 2) in vec4 in_COLOR0;\n";
    if (key.color1) s += "layout(location = 3) in vec4 in_COLOR1;\n";
    bool declared[8] = {};
    for (int stage = 0; stage < key.stageCount; ++stage) {
        const int set = key.texSet[stage] & 7;
        // Generated coordinates read no set, and stages sharing a set must declare it just once.
        if (key.texGen[stage] == 0 && key.texSetSize[stage] && !declared[set]) {
            s += "layout(location = " + Num(4 + set) + ") in vec4 in_TEXCOORD" + Num(set) + ";\n";
            declared[set] = true;
        }
    }
}

// Works in eye space and needs P from the caller. It sums the enabled lights into ambient, diffuse
// and specular totals, then multiplies these by the material colours to fill v_COLOR0 and
// v_COLOR1.
void EmitLighting(std::string& s, const FixedVertexKey& key)
{
    // A zero normal makes NdotL 0, leaving just the ambient and emissive parts.
    s += key.normal ? "    vec3 N = normalize(pm_NormalMatrix * in_NORMAL0);\n" : "    vec3 N = vec3(0.0);\n";
    s += "    vec3 ambientSum = pm_GlobalAmbient.rgb;\n"
         "    vec3 diffuseSum = vec3(0.0);\n"
         "    vec3 specularSum = vec3(0.0);\n";
    // The eye looks along +z, so the fixed direction equals normalize(-P) for a point straight
    // ahead, such as P = (0, 0, 5).
    s += std::string("    vec3 V = ") + (key.localViewer ? "normalize(-P)" : "vec3(0.0, 0.0, -1.0)") + ";\n";
    for (int i = 0; i < kFixedLightCount; ++i) {
        const int type = key.lightTypes[i];
        if (!type) continue;
        // Vectors per light: 0 diffuse, 1 specular, 2 ambient, 3 position with range in w, 4
        // direction, 5 attenuation with the spot exponent in w, 6 spot cosines. Vector 3 of light
        // 2 is pm_Lights[2 * 7 + 3], that is 17. The code filling the uniform must follow this
        // layout.
        auto at = [&](int k) { return "pm_Lights[" + Num(i * kLightVectors + k) + "]"; };
        // Separate braces let every light declare its own L, att and d.
        s += "    {\n";
        if (type == LIGHT_DIRECTIONAL) {
            s += "        vec3 L = -" + at(4) + ".xyz;\n        float att = 1.0;\n";
        } else {
            // Beyond the range the light is cut to 0. With A = (1, 0, 0.25) and d = 2 the
            // attenuation is 1 / (1 + 0 + 1) = 0.5; the 1e-6 floors avoid dividing by zero.
            s += "        vec3 toLight = " + at(3) +
                 ".xyz - P;\n"
                 "        float d = length(toLight);\n"
                 "        vec3 L = toLight / max(d, 1e-6);\n"
                 "        vec4 A = " +
                 at(5) +
                 ";\n"
                 "        float att = d > " +
                 at(3) + ".w ? 0.0 : 1.0 / max(A.x + A.y * d + A.z * d * d, 1e-6);\n";
            // rho is the cosine of the angle off the axis, S.x the inner and S.y the outer limit.
            // With S = (0.9, 0.5) and rho = 0.7 the ratio is 0.5, and an exponent of 2 makes it
            // 0.25.
            if (type == LIGHT_SPOT) {
                s += "        vec4 S = " + at(6) +
                     ";\n"
                     "        float rho = dot(-L, " +
                     at(4) +
                     ".xyz);\n"
                     "        float spot = rho > S.x ? 1.0 : (rho <= S.y ? 0.0 : pow(max((rho - S.y) / "
                     "max(S.x - S.y, 1e-6), 0.0), A.w));\n"
                     "        att *= spot;\n";
            }
        }
        s += "        ambientSum += " + at(2) +
             ".rgb * att;\n"
             "        float NdotL = max(dot(N, L), 0.0);\n"
             "        diffuseSum += " +
             at(0) + ".rgb * NdotL * att;\n";
        // The NdotL check keeps highlights off surfaces turned away from the light.
        if (key.specular)
            s += "        vec3 H = normalize(L + V);\n"
                 "        if (NdotL > 0.0) specularSum += " +
                 at(1) + ".rgb * pow(max(dot(N, H), 0.0), pm_Material[4].x) * att;\n";
        s += "    }\n";
    }
    const std::string diffuse = MaterialColour(key.diffuseSource, key, "pm_Material[0]");
    const std::string ambient = MaterialColour(key.ambientSource, key, "pm_Material[1]");
    const std::string specular = MaterialColour(key.specularSource, key, "pm_Material[2]");
    const std::string emissive = MaterialColour(key.emissiveSource, key, "pm_Material[3]");
    // Alpha comes from the diffuse source alone; lights do not change it.
    s += "    v_COLOR0 = clamp(vec4(" + emissive + ".rgb + " + ambient + ".rgb * ambientSum + " + diffuse +
         ".rgb * diffuseSum, " + diffuse + ".a), 0.0, 1.0);\n";
    s += "    v_COLOR1 = clamp(vec4(" + specular + ".rgb * specularSum, " + specular + ".a), 0.0, 1.0);\n";
}

void EmitTexCoords(std::string& s, const FixedVertexKey& key)
{
    for (int stage = 0; stage < key.stageCount; ++stage) {
        const std::string out = "v_TEXCOORD" + Num(stage);
        std::string coord;
        // The key keeps the high word of the index, so the constants are shifted to 1 to 4; 0
        // reads a vertex set.
        switch (key.texGen[stage]) {
        case TSS_TCI_CAMERASPACENORMAL >> 16:
            coord = "vec4(N, 1.0)";
            break;
        case TSS_TCI_CAMERASPACEPOSITION >> 16:
            coord = "vec4(P, 1.0)";
            break;
        case TSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16:
            coord = "vec4(reflect(normalize(P), N), 1.0)";
            break;
        // Moves the reflection from -1..1 to 0..1, so 0 lands in the middle of the map at 0.5.
        case TSS_TCI_SPHEREMAP >> 16:
            coord = "vec4(reflect(normalize(P), N).xy * 0.5 + 0.5, 0.0, 1.0)";
            break;
        default:
            coord = ExpandSet(key.texSet[stage] & 7, key.texSetSize[stage]);
            break;
        }
        // Matrices belong to stages, not to sets. The component count merely switches the
        // transform on; all four results are passed on.
        if (key.texTransform[stage]) coord = "pm_TexMatrix[" + Num(stage) + "] * " + coord;
        s += "    " + out + " = " + coord + ";\n";
    }
}

// The fog factor (1 = no fog) in v_FOG.x, from the eye distance d.
void EmitFog(std::string& s, const FixedVertexKey& key, const std::string& distance)
{
    s += "    v_FOG = vec4(1.0);\n";
    if (key.fogMode == 0) return;
    if (key.fogMode == 4) {
        s += "    v_FOG.x = v_COLOR1.a;\n";
        return;
    }
    s += "    float fogDistance = abs(" + distance + ");\n";
    switch (key.fogMode) {
    case FOG_LINEAR:
        // With start 10 and end 50, a distance of 20 gives (50 - 20) / 40 = 0.75.
        s += "    v_FOG.x = clamp((pm_Fog.y - fogDistance) / max(pm_Fog.y - pm_Fog.x, 1e-6), 0.0, 1.0);\n";
        break;
    case FOG_EXP:
        s += "    v_FOG.x = clamp(exp(-pm_Fog.z * fogDistance), 0.0, 1.0);\n";
        break;
    default:
        s += "    v_FOG.x = clamp(exp(-pow(pm_Fog.z * fogDistance, 2.0)), 0.0, 1.0);\n";
        break;
    }
}

} // namespace

std::string GenerateFixedVertexShader(const FixedVertexKey& key)
{
    std::string s = "#version 330 core\n";
    EmitInputs(s, key);
    s += "uniform mat4 pm_WorldViewProj;\nuniform mat4 pm_WorldView;\nuniform mat3 pm_NormalMatrix;\n"
         "uniform mat4 pm_TexMatrix[8];\nuniform vec4 pm_Viewport;\n"
         "uniform vec4 pm_Material[" +
         Num(kMaterialVectors) +
         "];\nuniform vec4 pm_GlobalAmbient;\n"
         "uniform vec4 pm_Lights[" +
         Num(kFixedLightCount * kLightVectors) +
         "];\n"
         "uniform vec4 pm_PointParams;\nuniform vec4 pm_PointScale;\n"
         "uniform vec4 pm_Fog;\n"
         "out vec4 v_COLOR0;\nout vec4 v_COLOR1;\nout vec4 v_FOG;\n";
    // Outputs are numbered by stage, so two stages reading one set still get separate results.
    for (int stage = 0; stage < key.stageCount; ++stage)
        s += "out vec4 v_TEXCOORD" + Num(stage) + ";\n";
    s += kVertexEpilogueGlsl;
    s += "void main() {\n";
    s += std::string("    vec4 vtxColor0 = ") + (key.color0 ? "in_COLOR0" : "vec4(1.0)") + ";\n";
    s += std::string("    vec4 vtxColor1 = ") + (key.color1 ? "in_COLOR1" : "vec4(0.0)") + ";\n";
    // p.w holds the reciprocal of w. Multiplying the position by w cancels the later hardware
    // divide yet keeps interpolation perspective-correct. Viewport zw are used as reciprocal
    // sizes: pixel 0 in a width of 4 gives 0.5 * 0.25 * 2 - 1 = -0.75. Depth goes from 0..1 to
    // -1..1. Lighting and point scaling are skipped here whatever the key says.
    if (key.positionT) {
        // Pre-transformed: pixel coordinates whose integer values are pixel centres.
        s += "    vec4 p = in_POSITION0;\n"
             "    float w = p.w == 0.0 ? 1.0 : 1.0 / p.w;\n"
             "    vec2 ndc = (p.xy + 0.5 - pm_Viewport.xy) * pm_Viewport.zw * 2.0 - 1.0;\n"
             "    gl_Position = vec4(ndc * w, (p.z * 2.0 - 1.0) * w, w);\n"
             "    vec3 P = vec3(0.0);\n    vec3 N = vec3(0.0, 0.0, -1.0);\n"
             "    v_COLOR0 = vtxColor0;\n    v_COLOR1 = vtxColor1;\n"
             "    gl_PointSize = clamp(pm_PointParams.x, pm_PointParams.y, pm_PointParams.z);\n";
        EmitTexCoords(s, key);
        // P is zero on this path, so w serves as the eye distance.
        EmitFog(s, key, "w");
        s += "}\n";
        return s;
    }
    s += "    vec3 P = (pm_WorldView * vec4(in_POSITION0.xyz, 1.0)).xyz;\n";
    if (key.lighting) {
        EmitLighting(s, key);
    } else {
        s += std::string("    vec3 N = normalize(pm_NormalMatrix * ") +
             (key.normal ? "in_NORMAL0" : "vec3(0.0, 0.0, -1.0)") +
             ");\n    v_COLOR0 = vtxColor0;\n    v_COLOR1 = vtxColor1;\n";
    }
    EmitTexCoords(s, key);
    EmitFog(s, key, key.fogRange ? "length(P)" : "P.z");
    s += "    float pointSize = pm_PointParams.x;\n";
    // With factors (0, 0, 1) the size falls as 1 / distance: a quarter at distance 4, before
    // pm_PointParams.w is applied.
    if (key.pointScale)
        s += "    float eyeDistance = length(P);\n"
             "    pointSize = pm_PointParams.w * pointSize * sqrt(1.0 / max(pm_PointScale.x + "
             "pm_PointScale.y * "
             "eyeDistance + pm_PointScale.z * eyeDistance * eyeDistance, 1e-6));\n";
    s += "    gl_PointSize = clamp(pointSize, pm_PointParams.y, pm_PointParams.z);\n";
    s += "    gl_Position = pm_WorldViewProj * vec4(in_POSITION0.xyz, 1.0);\n"
         "    pm_fix_position(true);\n}\n";
    return s;
}

} // namespace pallomir::gfx
