/*
 * Checks, on source text alone and without a device, how vertex and pixel programs are rewritten
 * before use, and that unsuitable ones give an empty string.
 */
#include "platform/gfx/Shader.h"

#include <gtest/gtest.h>

namespace pallomir::gfx::test {

TEST(GfxShaderWrap, VertexMainIsWrappedWithThePositionFixUp)
{
    // Both comments contain a decoy main, and the real one has odd spacing. Only the real one may
    // be renamed, with its spacing kept.
    const std::string source = "#version 330 core\n// void main() in a comment stays\n"
                               "/* void main ( */ void  main (void) { gl_Position = vec4(0.0); }\n";
    std::string log;
    const std::string wrapped = WrapVertexProgram(source, true, &log);
    ASSERT_FALSE(wrapped.empty()) << log;
    EXPECT_NE(wrapped.find("// void main() in a comment stays"), std::string::npos);
    EXPECT_NE(wrapped.find("void  pm_user_main (void)"), std::string::npos);
    EXPECT_NE(wrapped.find("pm_fix_position(true)"), std::string::npos);
    EXPECT_NE(WrapVertexProgram(source, false, &log).find("pm_fix_position(false)"), std::string::npos);
    // mainly merely begins with main, so this program has no entry point.
    EXPECT_TRUE(WrapVertexProgram("#version 330 core\nvoid mainly() {}\n", true, &log).empty());
    EXPECT_FALSE(log.empty());
}

TEST(GfxShaderWrap, PixelProgramGetsTheAlphaTestOnItsColourOutput)
{
    std::string log;
    const std::string wrapped =
        WrapPixelProgram("#version 330 core\nin vec4 v_COLOR0;\nlayout(location = 0) out highp vec4 result;\n"
                         "void main() { result = v_COLOR0; }\n",
                         &log);
    ASSERT_FALSE(wrapped.empty()) << log;
    // The output's name is found despite the layout and precision qualifiers.
    EXPECT_NE(wrapped.find("pm_alpha_passes(result.a)"), std::string::npos);
    // A vec3 output has no alpha to test, so wrapping fails.
    EXPECT_TRUE(
        WrapPixelProgram("#version 330 core\nout vec3 c;\nvoid main() { c = vec3(1.0); }\n", &log).empty());
}

} // namespace pallomir::gfx::test
