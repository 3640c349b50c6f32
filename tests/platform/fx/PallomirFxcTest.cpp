// pallomir-fxc as an author runs it on an effect file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

using ::testing::HasSubstr;

// Both directories are macros the build has to define as string literals. kEffects ends in a
// slash, so tests append a file name or pass it as an include folder as it is.
const std::string kTool = std::string(PALLOMIR_BINARY_DIR) + "/tools/pallomir-fxc/pallomir-fxc";
const std::string kEffects = std::string(PALLOMIR_SOURCE_DIR) + "/tests/platform/fx/effects/";

// An exit code of -1 means the tool gave none: the pipe could not be opened or the process did not
// exit normally.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// The arguments go through a shell as they stand, so a caller quotes what the shell would
// otherwise interpret, such as parentheses. Standard error is merged into the output, so tests
// find messages from either stream.
ToolRun Fxc(const std::string& arguments)
{
    ToolRun run;
    // The tool's compiled programs stay in this test's directory.
    FILE* pipe = popen(("PALLOMIR_FX_CACHE=fx-cache " + kTool + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    size_t n = 0;
    // The output is read to its end before pclose, so the tool can neither block on a full pipe
    // nor lose its reader.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    // pclose returns a wait status rather than the exit code, which WEXITSTATUS takes out of it.
    // That is only meaningful after a normal exit.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PallomirFxc, ListsTechniquesPassesParametersAndTextureFunctions)
{
    const ToolRun run = Fxc(kEffects + "Lighting.fx");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Each part is searched for on its own, so their order in the listing is not tested.
    for (const char* part :
         {"technique RenderSceneWithTexture (", "Lighting.fx:79)", "chosen by g_nNumLights",
          "technique FixedFunction", "14 states",
          "float4x4 g_mWorldViewProjection : WORLDVIEWPROJECTION  bound", "int g_nNumLights  tweakable",
          "sampler MeshTextureSampler  hidden",
          "<string UIName = \"Diffuse Texture\"; string ResourceName = \"default_color.dds\">",
          "no problems"})
        EXPECT_THAT(run.output, HasSubstr(part));
    const ToolRun functions = Fxc(kEffects + "TextureFunctions.fx");
    EXPECT_THAT(functions.output, HasSubstr("texture function GenerateNoise (2D)"));
    EXPECT_THAT(functions.output, HasSubstr("technique MarbleAssembly (" + kEffects +
                                            "TextureFunctions.fx:62): does not work"));
    EXPECT_EQ(functions.exitCode, 1); // the assembly technique
}

TEST(PallomirFxc, EveryProblemNamesItsFileAndLine)
{
    // Each temporary stream closes at the end of its statement, so the file is complete on disk
    // before the tool reads it.
    std::ofstream("broken.fxh") << "float4 helper() { return missingThing; }\n";
    // The line breaks in this text fix the numbers expected below: include 1, ps 2, sampler 3, tx
    // 4, texture 5, technique 6.
    std::ofstream("broken.fx") << "#include \"broken.fxh\"\nfloat4 ps() : COLOR { return helper(); }\n"
                                  "sampler s = sampler_state { MinFilter = Blurry; };\n"
                                  "float4 tx(float2 p : POSITION) : COLOR { return alsoMissing; }\n"
                                  "texture t < string function = \"tx\"; >;\n"
                                  "technique T { pass P { PixelShader = compile ps_2_0 ps(); } }\n";
    const ToolRun run = Fxc("broken.fx");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(
        run.output,
        HasSubstr("broken.fx:6: technique T, pass P: ps (ps_2_0): ERROR: broken.fxh:1: 'missingThing'"));
    EXPECT_THAT(run.output, HasSubstr("broken.fx:3: sampler s: 'Blurry' is no value for MinFilter"));
    EXPECT_THAT(run.output,
                HasSubstr("broken.fx:5: texture t: tx (tx_1_0): ERROR: broken.fx:4: 'alsoMissing'"));
    // One problem each for the pass, the sampler and the texture: a bad sampler value does not
    // keep the others from being reported.
    EXPECT_THAT(run.output, HasSubstr("3 problem(s)"));

    const ToolRun json = Fxc("--json broken.fx");
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_THAT(json.output,
                HasSubstr("{\"file\": \"broken.fx\", \"line\": 3, \"message\": \"sampler s: 'Blurry' is no "
                          "value for MinFilter\"}"));
    EXPECT_THAT(json.output, HasSubstr("\"valid\": false"));
    EXPECT_THAT(json.output, HasSubstr("\"textureFunction\": {\"function\": \"tx\", \"resourceType\": \"\", "
                                       "\"compiles\": false}"));

    // Exit code 2 is for runs that never get to judge an effect: source that cannot be
    // preprocessed, a missing file, an unknown option. Code 1 means the effect was read and has
    // problems.
    std::ofstream("unreadable.fx") << "#if\n";
    EXPECT_EQ(Fxc("unreadable.fx").exitCode, 2);
    EXPECT_EQ(Fxc("missing.fx").exitCode, 2);
    EXPECT_EQ(Fxc("--bogus broken.fx").exitCode, 2);
}

TEST(PallomirFxc, PrintsTheGeneratedProgramsAndTakesMacrosAndIncludeFolders)
{
    std::ofstream("macro.fx")
        << "#include \"Lights.fxh\"\nfloat4 ps() : COLOR { return COLOUR * LightDiffuse(0); }\n"
           "technique T { pass P { PixelShader = compile PROFILE ps(); } }\n";
    // COLOUR, PROFILE and the folder of Lights.fxh come only from the command line. This call has
    // -D and -I with a separate value; the JSON call below has them joined. The quotes keep the
    // shell from reading the parentheses.
    const ToolRun run =
        Fxc("--glsl -DPROFILE=ps_2_a '-D' 'COLOUR=float4(1,0,0,1)' -I " + kEffects + " macro.fx");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("// pixel program ps() ps_2_a"));
    EXPECT_THAT(run.output, HasSubstr("#version 330"));
    const ToolRun json = Fxc("--json --glsl -DPROFILE=ps_2_a -DCOLOUR=1 -I" + kEffects + " macro.fx");
    // JSON escapes the line break, so the output holds a backslash and an n here, not a real new
    // line.
    EXPECT_THAT(json.output, HasSubstr("\"glsl\": \"#version 330\\n"));
}

} // namespace
