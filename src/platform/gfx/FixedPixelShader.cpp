/*
 * Writes the GLSL fragment shader for a fixed-function pixel key as one string. The stages run in
 * order over three shader variables: tex holds the stage's sample, cur the running colour and temp
 * a side result. For a stage, EmitStage samples first, has Argument build the operand expressions,
 * lets Operation combine them for colour and alpha, and assigns the clamped result. Specular, fog
 * and the alpha test follow once the stages are done.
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

// Gives a vec4 expression without a final swizzle, because Operation appends ".rgb" or ".a" to it.
std::string Argument(uint8_t arg, int stage)
{
    std::string value;
    switch (arg & TA_SELECTMASK) {
    case TA_DIFFUSE:
        value = "diffuse";
        break;
    case TA_CURRENT:
        value = "cur";
        break;
    case TA_TEXTURE:
        value = "tex";
        break;
    case TA_TFACTOR:
        value = "pm_TFactor";
        break;
    case TA_SPECULAR:
        value = "specular";
        break;
    case TA_TEMP:
        value = "temp";
        break;
    case TA_CONSTANT:
        value = "pm_StageConstant[" + Num(stage) + "]";
        break;
    default:
        value = "vec4(1.0)";
        break;
    }
    // Replication comes before the complement: TA_TEXTURE with both flags (0x32) becomes
    // (vec4(1.0) - tex.aaaa). The brackets make a later swizzle apply to the whole difference.
    if (arg & TA_ALPHAREPLICATE) value = value + ".aaaa";
    if (arg & TA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
    return value;
}

// One channel group of a stage operation. sw is ".rgb" or ".a"; a0..a2 the arguments.
std::string Operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const std::string& sw)
{
    const std::string x0 = a0 + sw, x1 = a1 + sw, x2 = a2 + sw;
    const std::string one = sw == ".a" ? "1.0" : "vec3(1.0)";
    switch (op) {
    case TOP_SELECTARG1:
        return x1;
    case TOP_SELECTARG2:
        return x2;
    case TOP_MODULATE:
        return x1 + " * " + x2;
    case TOP_MODULATE2X:
        return x1 + " * " + x2 + " * 2.0";
    case TOP_MODULATE4X:
        return x1 + " * " + x2 + " * 4.0";
    case TOP_ADD:
        return x1 + " + " + x2;
    case TOP_ADDSIGNED:
        return x1 + " + " + x2 + " - 0.5";
    case TOP_ADDSIGNED2X:
        return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case TOP_SUBTRACT:
        return x1 + " - " + x2;
    case TOP_ADDSMOOTH:
        return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    // mix returns its second operand at weight 1, so the blend operations pass argument 2 first:
    // full alpha shows argument 1, zero alpha argument 2.
    case TOP_BLENDDIFFUSEALPHA:
        return "mix(" + x2 + ", " + x1 + ", diffuse.a)";
    case TOP_BLENDTEXTUREALPHA:
        return "mix(" + x2 + ", " + x1 + ", tex.a)";
    case TOP_BLENDFACTORALPHA:
        return "mix(" + x2 + ", " + x1 + ", pm_TFactor.a)";
    case TOP_BLENDCURRENTALPHA:
        return "mix(" + x2 + ", " + x1 + ", cur.a)";
    // Argument 1 is taken as already multiplied by its alpha, so only argument 2 is weighted.
    case TOP_BLENDTEXTUREALPHAPM:
        return x1 + " + " + x2 + " * (1.0 - tex.a)";
    case TOP_PREMODULATE:
        return x1;
    // This and the next three operations combine argument 1's colour with its own alpha, which
    // concerns rgb alone; the alpha channel just passes argument 1 through.
    case TOP_MODULATEALPHA_ADDCOLOR:
        return sw == ".a" ? x1 : x1 + " + " + a1 + ".a * " + x2;
    case TOP_MODULATECOLOR_ADDALPHA:
        return sw == ".a" ? x1 : x1 + " * " + x2 + " + " + a1 + ".a";
    case TOP_MODULATEINVALPHA_ADDCOLOR:
        return sw == ".a" ? x1 : "(1.0 - " + a1 + ".a) * " + x2 + " + " + x1;
    case TOP_MODULATEINVCOLOR_ADDALPHA:
        return sw == ".a" ? x1 : "(" + one + " - " + x1 + ") * " + x2 + " + " + a1 + ".a";
    // Channels are read as signed values around 0.5, and the factor 4 restores the range: (1.0,
    // 0.5, 0.5) with itself gives 0.25 * 4 = 1. The dot product needs all three channels even when
    // alpha is asked for.
    case TOP_DOTPRODUCT3: {
        const std::string dot = "clamp(dot(" + a1 + ".rgb - 0.5, " + a2 + ".rgb - 0.5) * 4.0, 0.0, 1.0)";
        return sw == ".a" ? dot : "vec3(" + dot + ")";
    }
    case TOP_MULTIPLYADD:
        return x0 + " + " + x1 + " * " + x2;
    case TOP_LERP:
        return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    default:
        return "cur" + sw; // bump mapping and unknown operations pass the colour on
    }
}

void EmitSample(std::string& s, const FixedStageKey& stage, int index, bool pointSprite)
{
    // Resetting tex to opaque black keeps the sample of an earlier stage from reaching this one.
    if (!stage.textureType) {
        s += "    tex = vec4(0.0, 0.0, 0.0, 1.0);\n";
        return;
    }
    std::string coord =
        pointSprite ? std::string("vec4(gl_PointCoord, 0.0, 1.0)") : "v_TEXCOORD" + Num(stage.coordSource);
    const std::string sampler = "pm_s" + Num(index);
    if (stage.textureType == 2) {
        // projected counts from 1, so 4 divides by component [3], the w of the coordinate.
        if (stage.projected)
            coord = "(" + coord + ".xyz / " + coord + "[" + Num(stage.projected - 1) + "])";
        else
            coord += ".xyz";
    } else {
        if (stage.projected)
            coord = "(" + coord + ".xy / " + coord + "[" + Num(stage.projected - 1) + "])";
        else
            coord += ".xy";
    }
    s += "    tex = texture(" + sampler + ", " + coord + ");\n";
}

void EmitStage(std::string& s, const FixedStageKey& stage, int index, bool pointSprite)
{
    EmitSample(s, stage, index, pointSprite);
    const std::string c0 = Argument(stage.colorArg[0], index), c1 = Argument(stage.colorArg[1], index),
                      c2 = Argument(stage.colorArg[2], index);
    const std::string rgb = Operation(stage.colorOp, c0, c1, c2, ".rgb");
    std::string alpha;
    // A dot product fills alpha as well and overrides whatever alphaOp says.
    if (stage.colorOp == TOP_DOTPRODUCT3) {
        alpha = Operation(TOP_DOTPRODUCT3, c0, c1, c2, ".a");
    } else if (stage.alphaOp == TOP_DISABLE) {
        alpha = "cur.a";
    } else {
        alpha = Operation(stage.alphaOp, Argument(stage.alphaArg[0], index),
                          Argument(stage.alphaArg[1], index), Argument(stage.alphaArg[2], index), ".a");
    }
    const char* target = stage.resultTemp ? "temp" : "cur";
    // Colour and alpha go into one assignment, so the alpha expression still sees cur as it was
    // before this stage. The clamp saturates between stages: 0.5 * 0.75 * 4.0 = 1.5 is passed on
    // as 1.0.
    s += std::string("    ") + target + " = clamp(vec4(" + rgb + ", " + alpha + "), 0.0, 1.0);\n";
}

} // namespace

std::string GenerateFixedPixelShader(const FixedPixelKey& key)
{
    std::string s = "#version 330 core\nin vec4 v_COLOR0;\nin vec4 v_COLOR1;\n";
    if (key.fog) s += "in vec4 v_FOG;\nuniform vec4 pm_FogColor;\n";
    bool declared[8] = {};
    for (int i = 0; i < key.stageCount; ++i) {
        const FixedStageKey& stage = key.stages[i];
        // Stages may share a coordinate, and GLSL rejects a second declaration of the same input.
        // Point sprites read gl_PointCoord instead and need no such input.
        if (stage.textureType && !key.pointSprite && !declared[stage.coordSource & 7]) {
            s += "in vec4 v_TEXCOORD" + Num(stage.coordSource & 7) + ";\n";
            declared[stage.coordSource & 7] = true;
        }
        if (stage.textureType == 1) s += "uniform sampler2D pm_s" + Num(i) + ";\n";
        if (stage.textureType == 2) s += "uniform samplerCube pm_s" + Num(i) + ";\n";
    }
    s += "uniform vec4 pm_TFactor;\nuniform vec4 pm_StageConstant[8];\nout vec4 pm_FragColor;\n";
    // Spliced in at global scope ahead of main, which calls pm_alpha_passes.
    s += kAlphaTestGlsl;
    s += "void main() {\n"
         "    vec4 diffuse = v_COLOR0;\n    vec4 specular = v_COLOR1;\n"
         "    vec4 cur = diffuse;\n    vec4 temp = vec4(0.0);\n    vec4 tex = vec4(0.0, 0.0, 0.0, 1.0);\n";
    // With no stages cur stays the interpolated diffuse colour.
    for (int i = 0; i < key.stageCount; ++i)
        EmitStage(s, key.stages[i], i, key.pointSprite != 0);
    // Added before the fog so that highlights fade with distance too; alpha is left alone here and
    // in the fog step, so the alpha test sees the value the stages produced.
    if (key.specularAdd) s += "    cur.rgb = clamp(cur.rgb + specular.rgb, 0.0, 1.0);\n";
    // A factor of 1 keeps the colour and 0 gives pure fog colour.
    if (key.fog) s += "    cur.rgb = mix(pm_FogColor.rgb, cur.rgb, clamp(v_FOG.x, 0.0, 1.0));\n";
    s += "    pm_FragColor = cur;\n    if (!pm_alpha_passes(cur.a)) discard;\n}\n";
    return s;
}

} // namespace pallomir::gfx
