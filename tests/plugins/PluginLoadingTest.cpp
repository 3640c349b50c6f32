// Loading plug-ins from the plug-in directory: broken modules and factories are skipped
// and logged, type names lead to the factory they were listed from, and a plug-in uses the
// player's singletons.
#include "Data/ISingleton.h"
#include "DemoSys/CTQComplex.h"
#include "IO/CTQLog.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "shell/PlayerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

using namespace pallomir::test;
using Tolvark::Data::CTQString;
namespace fs = std::filesystem;

namespace {

// Paths are relative to the current directory. copy_file throws when the target exists, so a test
// can call this only once and must start in a directory without these files.
void InstallPlugins()
{
    fs::create_directories("Plugins");
    fs::copy_file(PALLOMIR_FAULTY_PLUGIN, "Plugins/FaultyPlugin.so");
    fs::copy_file(PALLOMIR_NOEXPORT_PLUGIN, "Plugins/NoExport.so");
    fs::copy_file(PALLOMIR_NULLFACTORY_PLUGIN, "Plugins/NullFactory.so");
}

std::string Log(const char* file)
{
    // Closing the logs first makes sure that buffered lines are in the file before it is read.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return ReadFile(file);
}

// Joins tokens into one script. The pairs hold the type first and the text second, the reverse of
// Token's parameters, so that a script reads as a column of types beside its texts.
std::string Tokens(std::initializer_list<std::pair<int, std::string>> tokens)
{
    std::string bytes;
    for (const auto& [type, text] : tokens)
        bytes += Token(text, type);
    return bytes;
}

// Keeps the order in which the source recorded its types, which the callers compare exactly.
std::vector<std::string> TypeNames(const CPallomir::_sPluginInfo& source)
{
    std::vector<std::string> names;
    for (const auto& type : source.CTypes)
        names.push_back(type.CName.Str());
    return names;
}

} // namespace

TEST(Plugins, ListingSkipsBrokenModulesAndFactoriesAndLogsThem)
{
    InstallPlugins();
    // Must come before LoadPlugins, because the two modules that fail to load are looked up in
    // Debug.log at the end.
    Tolvark::IO::CTQLog::Instance().EnableDebugFile();
    RecordingPresenter boxes;
    CaptureOutput out;
    {
        CPallomir app;
        app.SetReplyOutput(&out);
        app.LoadPlugins();
        // Source 0 is the built-in table and source 1 the faulty plug-in. The modules without a
        // usable factory function add no source at all.
        ASSERT_EQ(app.GetPluginSources().Size(), 2u);
        EXPECT_EQ(app.GetPluginSources()[1].CFileName.Str(), "FaultyPlugin.so");
    }
    // The heading counts all 6 registered modifier factories, though only #4 and #5 produce an
    // entry. Each entry is followed by an empty token. The second "(EnumEnd)" in a row closes the
    // outer enumeration, which the very first token of the output opened.
    const std::string faulty =
        Token("(EnumStart)", 4) + Token("Loading plugin from 'FaultyPlugin.so'.\r\nFound 6 modifiers:", 4) +
        Token("Faulty\\Good;NONANIMATABLE", 4) + Token("", 4) + Token("$GLOBAL;NONANIMATABLE", 4) +
        Token("", 4) + Token("(EnumEnd)", 5) + Token("(EnumStart)", 4) +
        Token("Loading plugin from 'FaultyPlugin.so'.\r\nFound 1 controllers:", 4) +
        Token("Faulty\\Knob;NONANIMATABLE;NONKEYFRAMEABLE", 4) + Token("", 4) + Token("(EnumEnd)", 5) +
        Token("(EnumEnd)", 5);
    // Without this check a shorter output would make the subtraction below wrap around, and substr
    // would throw instead of reporting a failed expectation.
    ASSERT_GE(out.bytes.size(), faulty.size());
    // The plug-in is listed last, so only the tail is compared and the built-in listing before it
    // can be ignored.
    EXPECT_EQ(out.bytes.substr(out.bytes.size() - faulty.size()), faulty);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(out.bytes.rfind(Token("(EnumStart)", 4), 0), 0u);

    const std::string errors = Log("Error.log");
    // The throwing factory #2 leaves two lines, first the text of its exception and then the
    // general one. The numbers are the positions in the modifier list, counted from 0.
    for (const char* line : {"Error: EntityFactory #0 could not be created!\r\n",
                             "Error: EntityFactory #1could not create an entity!\r\n",
                             "Error: EntityFactory #2: no second instance\r\n",
                             "Error: EntityFactory #2could not create an entity!\r\n",
                             "Error: Entity of type 'Faulty\\Misplaced' is not a modifier!\r\n"})
        EXPECT_NE(errors.find(line), std::string::npos) << line;
    // Module failures are logged with the full path, so the expected text is built from the
    // current directory.
    const std::string dir = fs::current_path().string() + "/Plugins/";
    const std::string debug = Log("Debug.log");
    EXPECT_NE(debug.find("Retrieving plugins from file '" + dir + "NoExport.so' failed.\r\n"),
              std::string::npos);
    EXPECT_NE(debug.find("Retrieving plugins from file '" + dir + "NullFactory.so' failed.\r\n"),
              std::string::npos);
}

TEST(Plugins, TypeNamesLeadToTheFactoryTheyWereListedFrom)
{
    InstallPlugins();
    RecordingPresenter boxes;
    CaptureOutput out;
    CPallomir app;
    // The global complex takes index 0 of the list, so the four complexes made by the script
    // follow at 1 to 4, although their replies are numbered from 0.
    app.CreateGlobalComplex();
    app.LoadPlugins();
    // Each command finds two arguments on the stack, the name of the new complex and below the
    // command the type name to look up. The four commands cover a plain type, a name that exists
    // twice, a misplaced type and a normal controller.
    app.SetCommandInput(CPallomir::StreamPtr(new StringInput(Tokens({{3, "g"},
                                                                     {3, "Faulty\\Good"},
                                                                     {1, "createmodifier"},
                                                                     {3, "twin"},
                                                                     {3, "$GLOBAL"},
                                                                     {1, "createmodifier"},
                                                                     {3, "m"},
                                                                     {3, "Faulty\\Misplaced"},
                                                                     {1, "createcontroller"},
                                                                     {3, "k"},
                                                                     {3, "Faulty\\Knob"},
                                                                     {1, "createcontroller"}}))));
    // Set after LoadPlugins so that the listing stays out of the captured bytes, which are
    // compared as a whole below.
    app.SetReplyOutput(&out);
    app.Listen();
    const std::string ok = Token("OK", 3) + Token("OK", 3);
    // Two argument tokens and one command make three replies per entity. "Complex 0" is therefore
    // the answer for complexes[1].
    EXPECT_EQ(out.bytes, ok + Token("OK;Complex 0", 1) + ok + Token("OK;Complex 1", 1) + ok +
                             Token("OK;Complex 2", 1) + ok + Token("OK;Complex 3", 1));
    const auto& complexes = app.GetComplexes();
    ASSERT_EQ(complexes.Size(), 5u);
    EXPECT_EQ(complexes[1]->GetVertices()[0]->value->GetTypeName().Str(), "Faulty\\Good");
    // The built-in "$GLOBAL" comes first; the plug-in's own has no parameters.
    EXPECT_NE(complexes[2]->GetVertices()[0]->value->GetAnimatable(), nullptr);
    // The listing refused this type as a modifier, but asking for a controller still reaches the
    // factory in the modifier list.
    EXPECT_EQ(complexes[3]->GetVertices()[0]->value->GetTypeName().Str(), "Faulty\\Misplaced");
    EXPECT_EQ(complexes[4]->GetVertices()[0]->value->GetTypeName().Str(), "Faulty\\Knob");
}

// Every built-in type of the complete table, in registration order.
const std::vector<std::string> kCompleteTable = {
    "OGG Tune", "$GLOBAL", "Misc\\TimeLine", "Entity Selector", "Overlay", "Scene", "Scene Part\\Camera",
    "Scene Part\\Light", "Effects\\Mesh-Wobbel", "Scene Part\\Mesh Instance", "Scene Part\\Material",
    "Effects\\Directional Blur", "Effects\\Feedback", "PSys\\Particle System Manager",
    "PSys\\Particle System (Basic)", "PSys\\Force", "Effects\\Plasma", "Animation",
    "PSys\\Particle System (Rain)", "PSys\\Particle System (Splash)", "PSys\\Particle System (Sparks)",
    "PSys\\Particle System (Smoke)", "Scene Part\\Billboard", "Misc\\Text", "RenderTexture", "Texture",
    "Scene Part\\FX Material", "Misc\\Material Manager", "Effects\\Convolution Blur",
    "Effects\\Post Processing", "Effects\\Glare", "Effects\\Ribbon", "Effects\\Mixer",
    "Effects\\Convolution Blur (ps 2.0)", "Effects\\Per-Mesh-Motionblur",
    // Controllers
    "Hold Controller", "Lin Interpol", "Catmull-Rom", "Perlin Noise", "Incoherent Noise", "Sine",
    "Mixer (int)", "Mixer (float)", "Syncher"};

TEST(Plugins, WithoutReplyOutputTypesAreRecordedAndTheDirectoryRestored)
{
    InstallPlugins();
    // The directory is given with either kind of trailing separator, and both must lead to the
    // same two sources.
    for (const char* separator : {"/", "\\"}) {
        RecordingPresenter boxes;
        CPallomir app;
        const fs::path before = fs::current_path();
        app.SetPluginDir(CTQString(before.string() + "/Plugins" + separator));
        app.LoadPlugins();
        // A changed current directory would break every relative path used after loading, such as
        // those of scripts and logs.
        EXPECT_EQ(fs::current_path(), before);
        ASSERT_EQ(app.GetPluginSources().Size(), 2u) << separator;
        EXPECT_EQ(TypeNames(app.GetPluginSources()[0]), kCompleteTable);
        // Factories #0 to #2 make no entity and so leave no name. The rest follow in registration
        // order, modifiers before controllers, and the misplaced type is kept because its entity
        // could be made.
        EXPECT_EQ(TypeNames(app.GetPluginSources()[1]),
                  (std::vector<std::string>{"Faulty\\Misplaced", "Faulty\\Good", "$GLOBAL", "Faulty\\Knob"}));
    }
}

TEST(Plugins, PluginUsesThePlayersSingletonRegistry)
{
    InstallPlugins();
    RecordingPresenter boxes;
    CPallomir app;
    app.LoadPlugins();
    // RTLD_NOLOAD yields a handle only if the module is already loaded, so a null here means that
    // LoadPlugins did not keep it. A plain dlopen would load it again and hide that.
    void* module = ::dlopen((fs::current_path() / "Plugins/FaultyPlugin.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    // The function has C linkage, so its plain name is enough for the lookup.
    auto registry = reinterpret_cast<void* (*)()>(::dlsym(module, "TQFaultyPluginRegistry"));
    ASSERT_NE(registry, nullptr);
    // Equal addresses prove that both modules share one registry. A plug-in with its own copy
    // would create second instances of the player's singletons.
    EXPECT_EQ(registry(), &Tolvark::Common::TQGetSingletonRegistry());
    ::dlclose(module);
}

TEST(Plugins, MissingDirectoryListsTheBuiltInSourceOnly)
{
    RecordingPresenter boxes;
    CaptureOutput out;
    CPallomir app;
    app.SetPluginDir("does-not-exist");
    app.SetReplyOutput(&out);
    app.LoadPlugins();
    EXPECT_EQ(app.GetPluginSources().Size(), 1u);
    // Only the built-in source is listed: its modifiers, then its controllers.
    const auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = out.bytes.find(text); at != std::string::npos;
             at = out.bytes.find(text, at + 1))
            ++n;
        return n;
    };
    // The first text is a prefix of the second, so equal counts mean that no heading names another
    // source.
    EXPECT_EQ(count("Loading plugin from '"), 2u);
    EXPECT_EQ(count("Loading plugin from '<internal>'"), 2u);
    EXPECT_NE(out.bytes.find(Token("Syncher;ANIMATABLE;NONKEYFRAMEABLE", 4)), std::string::npos);
}

TEST(Plugins, ScriptRunsAfterThePluginsAreLoaded)
{
    fs::create_directories("Plugins");
    fs::copy_file(PALLOMIR_EXAMPLE_PLUGIN, "Plugins/ExamplePlugin.so");
    // The script first makes an entity of a plug-in type and then sets a parameter that doesn't
    // exist. That failure is wanted: its log line shows how far the script came.
    WriteFile("script.txt", ScriptToken("s", 3) + ScriptToken("Example\\Signal", 3) +
                                ScriptToken("createmodifier", 1) + ScriptToken("1", 3) +
                                ScriptToken("Nope", 3) + ScriptToken("setparam", 1));
    const PlayerResult result = RunPlayer({"-s", "-i", "FILE", "script.txt"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The parameter search fails only on a selected entity, so the entity was made.
    const std::string errors = ReadFile("Error.log");
    EXPECT_NE(errors.find("CTQParamBlock::GetByName failed: Could not find object with name 'Nope'!"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Error finding factory"), std::string::npos);
    // Logs inside the plug-in directory would show that the player was still working there when it
    // opened them.
    EXPECT_FALSE(fs::exists("Plugins/Error.log"));
    EXPECT_FALSE(fs::exists("Plugins/Info.log"));
}

TEST(Plugins, GetpluginsListsTheCompleteBuiltInTable)
{
    RecordingPresenter boxes;
    CaptureOutput out;
    CPallomir app;
    app.SetPluginDir("does-not-exist");
    app.SetReplyOutput(&out);
    app.LoadPlugins();
    ASSERT_EQ(app.GetPluginSources().Size(), 1u);
    const std::vector<std::string> listed = TypeNames(app.GetPluginSources()[0]);
    // The same table as without a reply output, so sending the listing must not change which types
    // are recorded. Its 44 names are the 35 modifiers and 9 controllers of the headings.
    EXPECT_EQ(listed, kCompleteTable);
    EXPECT_NE(out.bytes.find("Loading plugin from '<internal>'.\r\nFound 35 modifiers:"), std::string::npos);
    EXPECT_NE(out.bytes.find("Loading plugin from '<internal>'.\r\nFound 9 controllers:"), std::string::npos);
}
