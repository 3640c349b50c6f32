#include "platform/fx/HlslCompiler.h"

#include <gtest/gtest.h>

namespace pallomir::fx {
namespace {

const char* const kVertexSource = R"(
float4x4 WVP : register(c0);
float4 color : register(c12);
float4 lights[3] : register(c20);
float shininess;
int count;
bool flag;
struct VOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };
VOut vsmain(float4 p : POSITION, float2 uv : TEXCOORD0, float3 n : NORMAL)
{
    VOut o;
    o.pos = mul(p, WVP);
    o.uv = uv;
    o.col = color * shininess + lights[1] * n.x * count;
    if (flag) o.col = 1;
    return o;
}
)";

TEST(HlslCompiler, Smoke)
{
    const HlslCompileResult result = CompileHlsl(kVertexSource, "vsmain", "vs_2_0");
    ASSERT_TRUE(result.ok) << result.errors;
    std::cout << result.shader.glsl;
    for (auto& c : result.shader.constants) std::cout << c.name << " c" << c.firstRegister << "." << c.component << " x" << c.registerCount << "\n";
}

} // namespace
} // namespace pallomir::fx
