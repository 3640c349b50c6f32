/*
 * Compiles an HLSL entry point to GLSL 330 in two stages: glslang makes SPIR-V, then SPIRV-Cross
 * writes GLSL from it. Between the two, Translator renames variables and changes decorations
 * through the SPIRV-Cross compiler, and collects the extra text the shader needs in an Interface.
 * Finish then edits the generated text and adds a new `main` that loads the inputs, calls the
 * translated entry point and stores the outputs. Errors from each step come back as text in the
 * result. CompileHlsl prepares glslang itself, so callers need no call before it.
 */
#include "platform/fx/HlslCompiler.h"

#include "platform/fx/RegisterGlobals.h"
#include "platform/fx/ShaderSemantic.h"
#include "platform/gfx/GfxEnums.h"
#include "platform/gfx/ShaderInterface.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <cctype>
#include <mutex>
#include <regex>

namespace pallomir::fx {
namespace {

constexpr int kHlslVersion = 100;
const char* const kGlobalsName = "pm_globals";
// The translated entry point is renamed to this, which leaves the name `main` free for the wrapper
// added by Finish.
const char* const kUserMainName = "pm_hlsl_main";
constexpr unsigned kGlobalsBinding = 64;

// Parsing and linking are given the same set. The DX9-compatible flag makes glslang read sampler
// types and semantics in the Direct3D 9 manner.
EShMessages Messages()
{
    return static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                    EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
}

// HLSL source to SPIR-V; false with the compiler's messages in errors.
bool HlslToSpirv(const std::string& source, const std::string& entryPoint, ShaderStage stage,
                 std::vector<unsigned>& spirv, std::string& errors)
{
    spirv.clear(); // the generator appends
    const EShLanguage language = stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    // glslang keeps these pointers and does not copy the text, so the locals and `source` must
    // live until parse has run.
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* name = "effect";
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entryPoint.c_str());
    shader.setSourceEntryPoint(entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, kHlslVersion);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Writes the HLSL semantics into the SPIR-V as decorations. Translator::Semantic reads them to
    // tell what an input or output is; without this call there would be no text for it to parse.
    shader.setEnvTargetHlslFunctionality1();
    // Gives every input and output a location, which SPIR-V for Vulkan requires. Translator takes
    // these off again, since the GLSL side links by name or by colour index.
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    // The globals block must not take sampler slot 0: samplers number from s0 as in Direct3D.
    shader.setShiftBinding(glslang::EResUbo, kGlobalsBinding);
    if (!shader.parse(GetDefaultResources(), kHlslVersion, false, Messages())) {
        errors = shader.getInfoLog();
        return false;
    }
    // Declared after `shader` so that it is destroyed first: the program refers to the shader and
    // must not outlive it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(Messages())) {
        errors = program.getInfoLog();
        return false;
    }
    // glslang makes an empty program when the entry point is missing.
    if (program.getIntermediate(language)->getNumEntryPoints() == 0) {
        errors = "entry point '" + entryPoint + "' not found";
        return false;
    }
    if (!program.mapIO()) { // samplers without register(sN) take the free slots
        errors = program.getInfoLog();
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false; // legalisation of HLSL runs inside the optimiser
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
    const std::string messages = logger.getAllMessages();
    // The generator returns nothing, so an empty result is the sign of failure. Its messages alone
    // do not fail the compilation.
    if (spirv.empty()) {
        errors = messages.empty() ? "no code was generated" : messages;
        return false;
    }
    return true;
}

// Fills the missing components with 0, 0, 1. Varyings are vec4 on both sides, so the two programs
// may use different widths: a float2 written by the vertex program is stored as `vec4(u, 0.0,
// 1.0)`, and a pixel program that reads a float3 gets 0 as its third component.
std::string Widen(const std::string& expression, unsigned components)
{
    switch (components) {
    case 1:
        return "vec4(" + expression + ", 0.0, 0.0, 1.0)";
    case 2:
        return "vec4(" + expression + ", 0.0, 1.0)";
    case 3:
        return "vec4(" + expression + ", 1.0)";
    default:
        return expression;
    }
}

// The counterpart of Widen for reading. Four components need no swizzle, and larger counts share
// that entry so the index stays inside the table.
std::string Narrow(const std::string& expression, unsigned components)
{
    static const char* const swizzles[] = {"", ".x", ".xy", ".xyz", ""};
    return expression + swizzles[components > 4 ? 4 : components];
}

// GLSL's clamp accepts scalar bounds for every float vector, so the width of the expression does
// not matter.
std::string Saturated(const std::string& expression)
{
    return "clamp(" + expression + ", 0.0, 1.0)";
}

// Everything the GLSL needs around the code SPIRV-Cross writes: declarations to take out of
// the interface, and statements before and after the HLSL entry point.
struct Interface {
    std::vector<std::string> demoted; // variables that become plain globals
    std::string declarations;         // appended before the wrapping main
    std::string before;               // statements before the entry point
    std::string after;                // statements after it
};

// Serves one shader and one Run: m_interface and m_hasGlobals only ever gather and are not reset.
class Translator {
public:
    Translator(std::vector<unsigned> spirv, const ShaderProfile& profile)
        : m_compiler(std::move(spirv)), m_stage(profile.stage), m_profile(profile)
    {
    }

    // All four passes must come before compile(), because the names and decorations they set
    // decide the text it writes. They stop at the first failure, which keeps that pass's message.
    // SPIRV-Cross reports what it cannot translate by throwing, and the handler turns this into an
    // ordinary error.
    bool Run(CompiledShader& out, std::string& errors)
    {
        try {
            SetOptions();
            const spirv_cross::ShaderResources resources = m_compiler.get_shader_resources();
            if (!Globals(resources, out, errors) || !Samplers(resources, out, errors) ||
                !Inputs(resources, out, errors) || !Outputs(resources, errors))
                return false;
            out.glsl = Finish(m_compiler.compile());
            return true;
        } catch (const std::exception& e) {
            errors = std::string("could not translate the shader: ") + e.what();
            return false;
        }
    }

private:
    void SetOptions()
    {
        spirv_cross::CompilerGLSL::Options options;
        options.version = 330;
        options.es = false;
        // Makes the globals one struct uniform, a single-line declaration that Finish can match
        // and strip. A uniform block would span several lines and could not be turned into a
        // variable.
        options.emit_uniform_buffer_as_plain_uniforms = true;
        options.vertex.fixup_clipspace = false; // the device's epilogue maps depth
        m_compiler.set_common_options(options);
    }

    const char* RegisterFile() const { return m_stage == ShaderStage::Vertex ? "vs_c" : "ps_c"; }

    // Loose HLSL globals arrive together as one block. It is demoted to a plain struct variable,
    // so it starts without values and the statements in `before` have to fill it ahead of the
    // shader's code. A second block is refused because only one name is set up for it.
    bool Globals(const spirv_cross::ShaderResources& resources, CompiledShader& out, std::string& errors)
    {
        for (const spirv_cross::Resource& block : resources.uniform_buffers) {
            if (m_hasGlobals) {
                errors = "constant buffers other than the globals are not supported";
                return false;
            }
            m_hasGlobals = true;
            m_compiler.set_name(block.id, kGlobalsName);
            m_interface.demoted.push_back(kGlobalsName);
            RegisterGlobals globals(m_compiler, RegisterFile());
            if (!globals.Describe(block.base_type_id, kGlobalsName, out.constants, m_interface.before,
                                  errors))
                return false;
        }
        return true;
    }

    // Sampler numbers live in two ranges. `info.stage` keeps the Direct3D number, while the GLSL
    // name carries the unit, which for vertex programs starts after the pixel samplers: s1 of a
    // vertex program becomes unit kMaxSamplers + 1. Dimensions other than 1D, 3D and cube are
    // reported as 2D.
    bool Samplers(const spirv_cross::ShaderResources& resources, CompiledShader& out, std::string& errors)
    {
        if (!resources.separate_images.empty() || !resources.separate_samplers.empty()) {
            errors = "separate textures and samplers are not supported; use sampler types";
            return false;
        }
        for (const spirv_cross::Resource& sampler : resources.sampled_images) {
            // The binding equals the register number N of `register(sN)`, or the free slot mapIO
            // chose.
            const unsigned stage = m_compiler.get_decoration(sampler.id, spv::DecorationBinding);
            const spirv_cross::SPIRType& type = m_compiler.get_type(sampler.type_id);
            SamplerInfo info;
            info.name = sampler.name;
            info.stage = stage;
            switch (type.image.dim) {
            case spv::Dim1D:
                info.kind = SamplerInfo::Kind::Tex1D;
                break;
            case spv::Dim3D:
                info.kind = SamplerInfo::Kind::Tex3D;
                break;
            case spv::DimCube:
                info.kind = SamplerInfo::Kind::Cube;
                break;
            default:
                info.kind = SamplerInfo::Kind::Tex2D;
                break;
            }
            if (!type.array.empty()) {
                errors = "arrays of samplers are not supported (" + sampler.name + ")";
                return false;
            }
            const unsigned unit = m_stage == ShaderStage::Vertex ? gfx::kMaxSamplers + stage : stage;
            if (m_stage == ShaderStage::Vertex && stage >= gfx::kVertexSamplerCount) {
                errors = "a vertex program has " + std::to_string(gfx::kVertexSamplerCount) + " samplers (" +
                         sampler.name + " is at s" + std::to_string(stage) + ")";
                return false;
            }
            m_compiler.set_name(sampler.id, "pm_s" + std::to_string(unit));
            // GLSL 330 has no binding qualifier for samplers, so the number has to travel in the
            // name alone.
            m_compiler.unset_decoration(sampler.id, spv::DecorationBinding);
            m_compiler.unset_decoration(sampler.id, spv::DecorationDescriptorSet);
            out.samplers.push_back(info);
        }
        return true;
    }

    // Accepts scalars as one component. Matrices and arrays are refused because each semantic is
    // carried by a single vec4.
    bool FloatVector(const spirv_cross::Resource& variable, unsigned& components, std::string& errors) const
    {
        const spirv_cross::SPIRType& type = m_compiler.get_type(variable.type_id);
        if (type.basetype != spirv_cross::SPIRType::Float || type.columns != 1 || !type.array.empty()) {
            errors = "shader inputs and outputs must be float vectors (" + variable.name + ")";
            return false;
        }
        components = type.vecsize;
        return true;
    }

    bool Semantic(const spirv_cross::Resource& variable, ShaderSemantic& semantic, std::string& errors) const
    {
        const std::string text =
            m_compiler.get_decoration_string(variable.id, spv::DecorationHlslSemanticGOOGLE);
        if (!ParseShaderSemantic(text, semantic)) {
            errors = "'" + variable.name + "' has no semantic the device knows (" + text + ")";
            return false;
        }
        return true;
    }

    // Vertex inputs stay real attributes and are listed in `out.inputs` for the caller. Pixel
    // inputs are demoted and loaded by a statement in `before`: a float2 with semantic name N
    // gives `pm_in_N = v_N.xy;`.
    bool Inputs(const spirv_cross::ShaderResources& resources, CompiledShader& out, std::string& errors)
    {
        for (const spirv_cross::Resource& input : resources.stage_inputs) {
            ShaderSemantic semantic;
            unsigned components = 0;
            if (!Semantic(input, semantic, errors) || !FloatVector(input, components, errors)) return false;
            // The vec4 varyings declared by Demote carry no location either, so the two programs
            // are linked by the names built from their semantics.
            m_compiler.unset_decoration(input.id, spv::DecorationLocation);
            if (m_stage == ShaderStage::Vertex) {
                // Attributes are bound by name; a location in the source would override that.
                m_compiler.set_name(input.id, "in_" + semantic.Name());
                out.inputs.push_back({semantic.usage, semantic.index});
                continue;
            }
            const std::string local = Demote(input.id, "pm_in_", "in", semantic);
            std::string value = Narrow("v_" + semantic.Name(), components);
            if (semantic.usage == "COLOR" && ClampsColours()) value = Saturated(value);
            m_interface.before += "    " + local + " = " + value + ";\n";
        }
        return true;
    }

    // The interface variable becomes a plain global `prefix<SEMANTIC>` and a vec4 varying
    // v_<SEMANTIC> is declared in its place; answers the global's name.
    std::string Demote(spirv_cross::ID id, const char* prefix, const char* direction,
                       const ShaderSemantic& semantic)
    {
        // The same name goes to SPIRV-Cross and to the demoted list, since Finish finds the
        // declaration by it. Once `in` is stripped the variable can be assigned, which GLSL
        // forbids for an input.
        const std::string local = prefix + semantic.Name();
        m_compiler.set_name(id, local);
        m_interface.demoted.push_back(local);
        m_interface.declarations += std::string(direction) + " vec4 v_" + semantic.Name() + ";\n";
        return local;
    }

    bool Outputs(const spirv_cross::ShaderResources& resources, std::string& errors)
    {
        for (const spirv_cross::Resource& output : resources.stage_outputs) {
            ShaderSemantic semantic;
            unsigned components = 0;
            if (!Semantic(output, semantic, errors) || !FloatVector(output, components, errors)) return false;
            // Removed for every output first; PixelOutput sets a new one for colours, and built-in
            // outputs must not have any.
            m_compiler.unset_decoration(output.id, spv::DecorationLocation);
            if (m_stage == ShaderStage::Vertex ? !VertexOutput(output, semantic, components)
                                               : !PixelOutput(output, semantic, errors))
                return false;
        }
        return true;
    }

    // Position and point size become gl_Position and gl_PointSize through the built-in decoration
    // and need no varying. Everything else is demoted and copied to its vec4 in `after`, once the
    // shader has written it.
    bool VertexOutput(const spirv_cross::Resource& output, const ShaderSemantic& semantic,
                      unsigned components)
    {
        if (semantic.usage == "POSITION") {
            m_compiler.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInPosition);
            return true;
        }
        if (semantic.usage == "PSIZE") {
            m_compiler.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInPointSize);
            return true;
        }
        const std::string local = Demote(output.id, "pm_out_", "out", semantic);
        std::string value = Widen(local, components);
        if (semantic.usage == "COLOR" && ClampsColours()) value = Saturated(value);
        m_interface.after += "    v_" + semantic.Name() + " = " + value + ";\n";
        return true;
    }

    // Colour registers below shader model 3 hold 0..1.
    bool ClampsColours() const { return m_profile.major < 3 && !m_profile.textureShader; }

    // Colours stay real outputs and are not demoted, so only their name and location change. The
    // semantic index is the location: COLOR1 goes to output 1.
    bool PixelOutput(const spirv_cross::Resource& output, const ShaderSemantic& semantic, std::string& errors)
    {
        if (semantic.usage == "DEPTH") {
            m_compiler.set_decoration(output.id, spv::DecorationBuiltIn, spv::BuiltInFragDepth);
            return true;
        }
        if (semantic.usage != "COLOR") {
            errors = "a pixel program writes colours and depth only (" + semantic.Name() + ")";
            return false;
        }
        m_compiler.set_name(output.id, "pm_out_" + semantic.Name());
        m_compiler.set_decoration(output.id, spv::DecorationLocation, semantic.index);
        // Shader model 1 computes in a range the target clamps anyway; keep what it wrote.
        if (m_profile.major == 1 && !m_profile.textureShader)
            m_interface.after +=
                "    pm_out_" + semantic.Name() + " = " + Saturated("pm_out_" + semantic.Name()) + ";\n";
        return true;
    }

    // Takes the demoted variables out of the interface, renames the entry point and wraps it.
    std::string Finish(std::string glsl) const
    {
        // Turns `layout(location = 0) in vec2 pm_in_N;` into `vec2 pm_in_N;`. The semicolon
        // straight after the name keeps a name ending in 1 from matching one ending in 10.
        for (const std::string& name : m_interface.demoted) {
            const std::regex declaration("^(?:layout\\([^)]*\\) )?(?:uniform|in|out) ([^;\\n]+ " + name +
                                             ";)$",
                                         std::regex::multiline);
            glsl = std::regex_replace(glsl, declaration, "$1");
        }
        const std::string main = "void main()";
        // Searched before the wrapper is appended, while the only `main` in the text is the
        // translated one.
        const size_t at = glsl.find(main);
        if (at != std::string::npos)
            glsl.replace(at, main.size(), std::string("void ") + kUserMainName + "()");
        glsl += "\n";
        // Added behind the translated code, so only the wrapping main can use these declarations;
        // the shader reads its constants from the demoted struct.
        if (m_hasGlobals)
            glsl += m_stage == ShaderStage::Vertex ? gfx::kVertexConstantsGlsl : gfx::kPixelConstantsGlsl;
        glsl += m_interface.declarations;
        // Because the entry point is a function of its own, an early `return` in it still comes
        // back here and the statements in `after` run.
        glsl += "void main()\n{\n" + m_interface.before + "    " + kUserMainName + "();\n" +
                m_interface.after + "}\n";
        return glsl;
    }

    spirv_cross::CompilerGLSL m_compiler;
    ShaderStage m_stage;
    ShaderProfile m_profile;
    Interface m_interface;
    bool m_hasGlobals = false;
};

} // namespace

// May be called any number of times and from several threads; later calls return at once. The
// warm-up uses HlslToSpirv directly, since CompileHlsl would enter this call_once again from
// inside it. Its results and errors are dropped.
void PrepareHlslCompiler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        glslang::InitializeProcess();
        // The built-in symbols of each stage are set up at its first compilation; one small
        // compilation per stage keeps that out of every child.
        std::vector<unsigned> spirv;
        std::string errors;
        HlslToSpirv(
            "float4 v(float4 p : POSITION, float2 t : TEXCOORD0, out float2 u : TEXCOORD0) : POSITION "
            "{ u = t; return p; }",
            "v", ShaderStage::Vertex, spirv, errors);
        HlslToSpirv("float4 f(float2 t : TEXCOORD0) : COLOR { return float4(t, 0, 1); }", "f",
                    ShaderStage::Pixel, spirv, errors);
    });
}

// Letter case is ignored. `ps_1_4` gives Pixel, 1, 4; `vs_2_x` gives Vertex, 2, 0, because a minor
// version that is not a digit counts as 0. The profile is reset first, so a failed parse leaves
// the defaults and not an earlier value.
bool ParseShaderProfile(const std::string& text, ShaderProfile& profile)
{
    static const std::regex pattern("^(vs|ps)_([1-3])_([0-4]|x|a|b|sw)$", std::regex::icase);
    static const std::regex texture("^tx_1_0$", std::regex::icase);
    profile = ShaderProfile();
    if (std::regex_match(text, texture)) {
        // A texture shader is compiled as a pixel program; the flag only exempts it from the
        // colour clamps of the old shader models.
        profile.stage = ShaderStage::Pixel;
        profile.major = 1;
        profile.textureShader = true;
        return true;
    }
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return false;
    profile.stage = std::tolower(static_cast<unsigned char>(match[1].str()[0])) == 'v' ? ShaderStage::Vertex
                                                                                       : ShaderStage::Pixel;
    profile.major = match[2].str()[0] - '0';
    const char minor = match[3].str()[0];
    profile.minor = std::isdigit(static_cast<unsigned char>(minor)) ? minor - '0' : 0;
    return true;
}

HlslCompileResult CompileHlsl(const std::string& source, const std::string& entryPoint,
                              const std::string& profile)
{
    HlslCompileResult result;
    ShaderProfile parsed;
    if (!ParseShaderProfile(profile, parsed)) {
        result.errors = "unknown shader profile '" + profile + "'";
        return result;
    }
    // Set before compiling, so a result that carries compile errors still tells its stage.
    result.shader.stage = parsed.stage;
    PrepareHlslCompiler();
    std::vector<unsigned> spirv;
    // The glslang messages are already in result.errors at this point, and the translator is not
    // started without SPIR-V.
    if (!HlslToSpirv(source, entryPoint, parsed.stage, spirv, result.errors)) return result;
    Translator translator(std::move(spirv), parsed);
    result.ok = translator.Run(result.shader, result.errors);
    return result;
}

} // namespace pallomir::fx
