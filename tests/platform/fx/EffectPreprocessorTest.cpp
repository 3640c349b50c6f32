/*
 * Exercises the effect preprocessor on three results: the text it produces, the map from output
 * lines back to file and line, and the error message. Included files come from an in-memory table
 * through Open. Tests that care only about surviving code go through Preprocessed, which drops
 * blank lines by way of CodeLines. Tests about line positions compare the exact text instead,
 * because directives and continued lines leave blank lines behind that keep later code on its own
 * line number.
 */
#include "platform/fx/EffectPreprocessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

const std::map<std::string, std::string> kFiles = {
    // Saved on Windows, guarded against a second include.
    {"common.fxh",
     "#ifndef COMMON_FXH\r\n#define COMMON_FXH\r\nfloat4 tint;\r\n#include \"inner.fxh\"\r\n#endif\r\n"},
    {"inner.fxh", "float gain;\n"},
    {"once.fxh", "#pragma once\nfloat once;\n"},
    {"loop.fxh", "#include \"loop.fxh\"\n"},
    {"broken.fxh", "float a;\n#if\n"},
};

bool Open(const std::string& name, std::string& bytes)
{
    const auto found = kFiles.find(name);
    if (found == kFiles.end()) return false;
    bytes = found->second;
    return true;
}

// The preprocessed text with the lines that carry nothing left out, each line as "text".
std::vector<std::string> CodeLines(const PreprocessedEffect& effect)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < effect.text.size()) {
        // The loop relies on a newline after the last line, which the output has even when the
        // source lacks it, as the exact texts below show. Without one, end would be npos, end + 1
        // would wrap to 0 and the scan would start over.
        const size_t end = effect.text.find('\n', begin);
        std::string line = effect.text.substr(begin, end - begin);
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

std::vector<std::string> Preprocessed(const std::string& source, const std::vector<EffectMacro>& macros = {})
{
    PreprocessedEffect out;
    std::string error;
    // EXPECT rather than ASSERT, because the fatal gtest macros return without a value and so
    // cannot be used in a function that returns one.
    EXPECT_TRUE(PreprocessEffect(source, "main.fx", Open, macros, out, error)) << error;
    return CodeLines(out);
}

TEST(EffectPreprocessor, IncludesGuardsAndWindowsLineEnds)
{
    PreprocessedEffect out;
    std::string error;
    const std::string source =
        "// top\r\n#include \"common.fxh\"\r\n#include <common.fxh>\n#include \"once.fxh\"\n"
        "#include \"once.fxh\"\nfloat x;";
    ASSERT_TRUE(PreprocessEffect(source, "main.fx", Open, {}, out, error)) << error;
    EXPECT_THAT(CodeLines(out),
                ::testing::ElementsAre("float4 tint;", "float gain;", "float once;", "float x;"));
    EXPECT_EQ(out.text.find('\r'), std::string::npos);
    // Every line names its file and line.
    const size_t gainLine = static_cast<size_t>(std::count(
                                out.text.begin(), out.text.begin() + out.text.find("float gain"), '\n')) +
                            1;
    // The map counts output lines from 1, so the line number is the count of newlines before the
    // text plus one.
    EXPECT_EQ(out.map.Where(static_cast<unsigned>(gainLine)), "inner.fxh:1");
    const size_t xLine =
        static_cast<size_t>(std::count(out.text.begin(), out.text.begin() + out.text.find("float x"), '\n')) +
        1;
    EXPECT_EQ(out.map.Where(static_cast<unsigned>(xLine)), "main.fx:6");
    // The second argument is the name the compiler message carries for the source. That name and
    // the output line after it are replaced by the author's file and line, and the rest of the
    // message stays.
    EXPECT_EQ(out.map.Translate("ERROR: effect:" + std::to_string(xLine) + ": 'x' : redefinition", "effect"),
              "ERROR: main.fx:6: 'x' : redefinition");
}

TEST(EffectPreprocessor, MacrosExpandAsTheCPreprocessorExpandsThem)
{
    // Each source must leave exactly one line of code. f(2) stops at f(2 + 1) because a macro is
    // not expanded again inside its own expansion. CALL becomes ID, which then takes (7) from the
    // text after it. STR keeps its argument as written and escapes the inner quotes.
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"#define PROFILE ps_2_0\ncompile PROFILE main();", "compile ps_2_0 main();"},
        {"#define PARAM(t, n, s) t n : s;\nPARAM(float4x4, World, WORLD)", "float4x4 World : WORLD;"},
        {"#define STR(x) #x\n#define CAT(a, b) a##b\nstring s = STR(a \"b\"); float CAT(gain, 2);",
         "string s = \"a \\\"b\\\"\"; float gain2;"},
        {"#define f(x) f(x + 1)\nf(2)", "f(2 + 1)"},
        {"#define ID(x) x\n#define CALL ID\nCALL(7)", "7"},
        {"#define SUM(...) add(__VA_ARGS__)\nSUM(1, 2, 3)", "add(1, 2, 3)"},
        {"#define EMPTY\nfloat EMPTY x;", "float x;"},
        {"float line = __LINE__;", "float line = 1;"},
        {"#define LONG first \\\n  second\nLONG", "first second"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = Preprocessed(c.source);
        ASSERT_EQ(lines.size(), 1u) << c.source;
        EXPECT_EQ(lines[0], c.expected) << c.source;
    }
    // Arguments that continue on the next lines: the expansion stands on the first, and the
    // lines after it stay where they were.
    PreprocessedEffect out;
    std::string error;
    ASSERT_TRUE(PreprocessEffect("#define ADD(a, b) (a + b)\nfloat y = ADD(1,\n  2);\nfloat z;", "m.fx", Open,
                                 {}, out, error))
        << error;
    EXPECT_EQ(out.text, "\nfloat y = (1 + 2);\n\nfloat z;\n");
    EXPECT_EQ(out.map.Where(4), "m.fx:4");
}

TEST(EffectPreprocessor, ConditionsChooseLines)
{
    // With LIGHTS at 3 the first branch is taken, so "#elif 1" is passed over although it is true.
    // In the last condition 1 << 4 is 16, 16 % 5 is 1, and the comparison holds, so ?: yields 0
    // and d is dropped.
    const char* source = R"(#define LIGHTS 3
#if LIGHTS > 2 && defined(LIGHTS) && !defined NOTHING
float a;
#elif 1
float b;
#else
float c;
#endif
#ifdef QUALITY
  #if QUALITY >= 2
float high;
  #else
float low;
  #endif
#endif
#if (1 << 4) % 5 == 1 ? 0 : 1
float d;
#endif
)";
    EXPECT_THAT(Preprocessed(source), ::testing::ElementsAre("float a;"));
    EXPECT_THAT(Preprocessed(source, {{"QUALITY", "1"}}), ::testing::ElementsAre("float a;", "float low;"));
    EXPECT_THAT(Preprocessed(source, {{"QUALITY", "2"}}), ::testing::ElementsAre("float a;", "float high;"));
    // Inside a skipped group neither the unknown directive nor the unpaired quote may raise an
    // error.
    EXPECT_THAT(Preprocessed("#if 0\n#bogus don't\n#endif\nfloat k;"), ::testing::ElementsAre("float k;"));
}

TEST(EffectPreprocessor, ProblemsNameTheirFileAndLine)
{
    const struct {
        const char* source;
        const char* expected;
    } cases[] = {
        {"float a;\n#include \"absent.fxh\"\n", "main.fx:2: cannot open include file \"absent.fxh\""},
        {"#include \"loop.fxh\"\n", "loop.fxh:1: includes nest too deep at \"loop.fxh\""},
        {"#include \"broken.fxh\"\n", "broken.fxh:2: #if needs an expression"},
        {"\n#if 1\nfloat a;\n", "main.fx:2: #if without #endif"},
        {"#endif\n", "main.fx:1: #endif without #if"},
        {"#else\n", "main.fx:1: #else without #if"},
        {"#if 1\n#else\n#elif 1\n#endif", "main.fx:3: #elif after #else"},
        {"#if 1 / 0\n#endif", "main.fx:1: division by zero"},
        {"#error Needs a newer player\n", "main.fx:1: #error Needs a newer player"},
        {"#warp 9\n", "main.fx:1: unknown directive '#warp'"},
        {"#define F(a, b) a\nF(1)", "main.fx:2: macro 'F' takes 2 argument(s), 1 given"},
        {"#define F(a) a\nF(1,\n", "main.fx:2: the arguments of macro 'F' are not closed"},
        {"#define X0 a a\n#define X1 X0 X0\n#define X2 X1 X1\n#define X3 X2 X2\n#define X4 X3 X3\n"
         "#define X5 X4 X4\n#define X6 X5 X5\n#define X7 X6 X6\n#define X8 X7 X7\n#define X9 X8 X8\n"
         "#define Y0 X9 X9 X9 X9\n#define Y1 Y0 Y0 Y0 Y0\n#define Y2 Y1 Y1 Y1 Y1\n#define Y3 Y2 Y2 Y2 Y2\n"
         "#define Y4 Y3 Y3 Y3 Y3\nY4",
         "main.fx:16: the expansion of macro"},
        {"float a; /* open\n", "main.fx:1: comment is not closed"},
    };
    for (const auto& c : cases) {
        PreprocessedEffect out;
        std::string error;
        EXPECT_FALSE(PreprocessEffect(c.source, "main.fx", Open, {}, out, error)) << c.source;
        EXPECT_THAT(error, HasSubstr(c.expected)) << c.source;
    }
    PreprocessedEffect out;
    std::string error;
    EXPECT_FALSE(PreprocessEffect("#include \"common.fxh\"\n", "", {}, {}, out, error));
    EXPECT_EQ(error, "line 1: cannot open include file \"common.fxh\"");
}

TEST(EffectPreprocessor, LineDirectivesAndSplicedLinesKeepTheMapTrue)
{
    PreprocessedEffect out;
    std::string error;
    ASSERT_TRUE(PreprocessEffect("float a = 1 + \\\n 2;\n#line 40 \"gen.fx\"\nfloat b;\n/* a\n b */ float c;",
                                 "m.fx", Open, {}, out, error))
        << error;
    EXPECT_EQ(out.text, "float a = 1 +  2;\n\n\nfloat b;\n \n float c;\n");
    EXPECT_EQ(out.map.Where(4), "gen.fx:40");
    EXPECT_EQ(out.map.Where(6), "gen.fx:42");
    EXPECT_EQ(out.map.Where(99), "gen.fx:42"); // code appended after the file
}

TEST(EffectPreprocessor, PackMatrixPragmaStaysOtherPragmasGo)
{
    PreprocessedEffect out;
    std::string error;
    ASSERT_TRUE(
        PreprocessEffect("#pragma pack_matrix(row_major)\n#pragma warning(disable: 3206)\nfloat4x4 M;", "",
                         Open, {}, out, error));
    EXPECT_EQ(out.text, "#pragma pack_matrix(row_major)\n\nfloat4x4 M;\n");
}

} // namespace
} // namespace pallomir::fx
