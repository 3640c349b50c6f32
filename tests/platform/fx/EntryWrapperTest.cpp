/*
 * Checks the text of generated HLSL wrappers: functions that keep an entry point's ordinary
 * parameters and semantics, and pass fixed arguments for its uniform ones.
 */
#include "platform/fx/EntryWrapper.h"

#include <gtest/gtest.h>

namespace pallomir::fx {
namespace {

TEST(EntryWrapper, UniformParametersTakeTheArgumentsInOrder)
{
    const std::string hlsl =
        "float4 shade(float2 uv : TEXCOORD0, uniform bool lit, float4 c : COLOR0,\n"
        "             uniform float gain) : COLOR\n{ return c * gain; }\n"
        "void move(float4 p : POSITION, out float4 o : POSITION, uniform float s) { o = p * s; }\n";
    std::string wrapper, error;
    // Arguments match uniform parameters only, in order: true goes to lit, the expression to gain.
    // Each is cast to its parameter's type, while uv and c are passed through.
    ASSERT_TRUE(WrapEntryWithArguments(hlsl, "shade", "true, float(2) * 0.5", "pm_entry_0", wrapper, error))
        << error;
    EXPECT_EQ(wrapper, "float4 pm_entry_0(float2 uv : TEXCOORD0, float4 c : COLOR0) : COLOR\n{\n"
                       "    return shade(uv, ((bool)(true)), c, ((float)(float(2) * 0.5)));\n}\n");
    // A void function is called without return, and its out parameter keeps its modifier.
    ASSERT_TRUE(WrapEntryWithArguments(hlsl, "move", "3", "pm_entry_1", wrapper, error)) << error;
    EXPECT_EQ(wrapper, "void pm_entry_1(float4 p : POSITION, out float4 o : POSITION)\n{\n    move(p, o, "
                       "((float)(3)));\n}\n");

    EXPECT_FALSE(WrapEntryWithArguments(hlsl, "absent", "1", "w", wrapper, error));
    EXPECT_EQ(error, "function 'absent' is not defined");
    EXPECT_FALSE(WrapEntryWithArguments(hlsl, "shade", "true", "w", wrapper, error));
    EXPECT_EQ(error, "'shade' takes 2 uniform argument(s), 1 given");
}

} // namespace
} // namespace pallomir::fx
