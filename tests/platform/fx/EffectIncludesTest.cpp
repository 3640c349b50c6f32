/*
 * Checks how #include directives are replaced by file contents, with an in-memory table standing
 * in for the disk. Open is the callback through which ExpandEffectIncludes fetches a file by name,
 * and the tests compare either the joined text or the refusal message.
 */
#include "platform/fx/EffectIncludes.h"

#include <gtest/gtest.h>

#include <map>

namespace pallomir::fx {
namespace {

const std::map<std::string, std::string> kFiles = {
    {"common.fxh", "float4 tint;\n#include \"inner.fxh\""},
    {"inner.fxh", "float gain;\n"},
    {"loop.fxh", "#include \"loop.fxh\"\n"},
};

bool Open(const std::string& name, std::string& bytes)
{
    const auto found = kFiles.find(name);
    if (found == kFiles.end()) return false;
    bytes = found->second;
    return true;
}

TEST(EffectIncludes, FilesAreInsertedWhereTheyAreIncluded)
{
    std::string expanded, error;
    ASSERT_TRUE(ExpandEffectIncludes("// top\n  #include \"common.fxh\"\n#include <inner.fxh>\nfloat x;",
                                     Open, expanded, error))
        << error;
    // common.fxh ends right after its own include while inner.fxh ends in a newline, yet one line
    // break follows each piece. The gain line comes twice, once nested and once included directly.
    EXPECT_EQ(expanded, "// top\nfloat4 tint;\nfloat gain;\nfloat gain;\nfloat x;");
}

TEST(EffectIncludes, MissingAndEndlessIncludesAreRefused)
{
    std::string expanded, error;
    EXPECT_FALSE(ExpandEffectIncludes("float a;\n#include \"absent.fxh\"\n", Open, expanded, error));
    EXPECT_EQ(error, "line 2: cannot open include file \"absent.fxh\"");
    EXPECT_FALSE(ExpandEffectIncludes("#include \"loop.fxh\"\n", Open, expanded, error));
    EXPECT_NE(error.find("includes nest too deep at \"loop.fxh\""), std::string::npos) << error;
    EXPECT_FALSE(ExpandEffectIncludes("#include \"common.fxh\"\n", {}, expanded, error));
}

} // namespace
} // namespace pallomir::fx
