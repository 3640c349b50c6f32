#pragma once
// Compiles one HLSL shader function (Direct3D 9 profiles: vs_1_1 ... vs_3_0, ps_1_1 ...
// ps_3_0 with the 2_a, 2_b and 2_x variants, and tx_1_0 for texture shaders, which become
// pixel programs) into GLSL 3.30 that keeps the device's program contract
// (ShaderInterface.h): vertex inputs in_<USAGE><n>, values passed on as v_<SEMANTIC><n>
// vec4s, samplers pm_s<n> for sampler register n (a vertex program's samplers are the
// device's vertex samplers), and the global constants read from the constant registers
// vs_c / ps_c at the registers the compiler gave them (register(cN) where the source says
// so). As in Direct3D 9 below shader model 3, colours passed from vertex to pixel programs
// stay within 0..1.
#include <string>
#include <vector>

namespace pallomir::fx {

enum class ShaderStage { Vertex, Pixel };

struct ShaderProfile {
    ShaderStage stage = ShaderStage::Vertex;
    int major = 2;
    int minor = 0;              // the variants a, b, x and sw count as 0
    bool textureShader = false; // tx_1_0
};

// "vs_2_0", "ps_1_4", "vs_3_0", "ps_2_b", "tx_1_0" ... (any letter case); false for anything
// else.
bool ParseShaderProfile(const std::string& text, ShaderProfile& profile);

// Where one global of the shader lives in the constant registers.
struct ConstantInfo {
    std::string name;
    unsigned firstRegister = 0; // c<firstRegister>
    unsigned component = 0;     // first component within that register (0 = x)
    unsigned registerCount = 1; // registers it spans
    bool rowMajor = false;      // a matrix with a row in each register (else a column)
};

struct SamplerInfo {
    std::string name;
    unsigned stage = 0; // sampler register s<stage>; in a vertex program, vertex sampler <stage>
    enum class Kind { Tex1D, Tex2D, Tex3D, Cube } kind = Kind::Tex2D;
};

// A vertex input by its semantic: usage name upper-case without index ("POSITION",
// "TEXCOORD", "NORMAL" ...) and the index.
struct VertexInputInfo {
    std::string usage;
    unsigned index = 0;
};

struct CompiledShader {
    ShaderStage stage = ShaderStage::Vertex;
    std::string glsl;
    std::vector<ConstantInfo> constants;
    std::vector<SamplerInfo> samplers;
    std::vector<VertexInputInfo> inputs; // vertex programs only
};

struct HlslCompileResult {
    bool ok = false;
    std::string errors; // the compiler's messages, with line numbers of the source
    // The compiler died or ran out of time: a failure of the moment, not of the source.
    bool compilerFailed = false;
    CompiledShader shader;
};

// Sets the compiler's tables up once in this process (tens of milliseconds); compilations in
// children forked afterwards find them ready.
void PrepareHlslCompiler();

// Compiles in this process. glslang can crash on some inputs (see
// CompileHlslIsolated); use this where the source is known to be sound.
HlslCompileResult CompileHlsl(const std::string& source, const std::string& entryPoint,
                              const std::string& profile);

} // namespace pallomir::fx
