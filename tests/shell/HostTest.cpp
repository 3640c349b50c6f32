// The application object as the host of the demo: the first time line, the global complex,
// lookups for entities and the editor switch behind "dumpfiles".
#include "DemoSys/CTQComplex.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "DemoSys/IAnimatable.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"

#include <gtest/gtest.h>

using namespace pallomir::test;
using Tolvark::Data::CTQString;

TEST(Host, ConstructionMakesTheFirstTimeLineCurrentAndNoComplex)
{
    // The presenter is declared before the application, so it is already there during construction
    // and is destroyed only after the application is gone.
    RecordingPresenter boxes;
    CPallomir app;
    ASSERT_EQ(app.GetTimeLines().Size(), 1u);
    EXPECT_EQ(app.GetCurTimeLine(), app.GetTimeLines()[0]);
    EXPECT_TRUE(app.GetComplexes().IsEmpty());
    EXPECT_EQ(app.GetCore(), nullptr);
    EXPECT_EQ(&app.GetDemo(), &app.GetDemo());
    ASSERT_EQ(app.GetPluginSources().Size(), 1u);
    EXPECT_EQ(app.GetPluginSources()[0].CFileName.Str(), "<internal>");
}

TEST(Host, GlobalComplexIsFoundByTypeAndByName)
{
    RecordingPresenter boxes;
    CPallomir app;
    app.CreateGlobalComplex();
    ASSERT_EQ(app.GetComplexes().Size(), 1u);
    EXPECT_EQ(app.GetComplexes()[0]->GetName().Str(), "__global__");
    Tolvark::DemoSys::IEntity* global = app.FindEntityByType("$global");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->GetName().Str(), "$global");
    Tolvark::DemoSys::CTQComplex* complex = nullptr;
    // Both names match without regard to case, and the optional third argument receives the
    // complex that held the entity.
    EXPECT_EQ(app.FindComplexEntity("__GLOBAL__", "$GLOBAL", &complex), global);
    EXPECT_EQ(complex, app.GetComplexes()[0]);
    EXPECT_EQ(app.FindComplexEntity("__global__", "other"), nullptr);
    // The pointer still holds the complex from the earlier hit, so the null below shows that a
    // miss on the complex name clears it.
    EXPECT_EQ(app.FindComplexEntity("missing", "$global", &complex), nullptr);
    EXPECT_EQ(complex, nullptr);
}

TEST(Host, DumpFilesSwitchesEditorModeAndTheFileList)
{
    RecordingPresenter boxes;
    CaptureOutput out;
    CPallomir app;
    app.CreateGlobalComplex();
    auto& dispatcher = Tolvark::DemoSys::CTQStreamDispatcher::Instance();
    // Tokens of type 3 push arguments and tokens of type 1 run commands that take them:
    // selectentity uses the two names, then setparam uses the value and "dumpfiles".
    const auto run = [&](const std::string& value) {
        app.SetCommandInput(CPallomir::StreamPtr(
            new StringInput(Token("__global__", 3) + Token("$global", 3) + Token("selectentity", 1) +
                            Token(value, 3) + Token("dumpfiles", 3) + Token("setparam", 1))));
        app.Listen();
    };
    run("true");
    EXPECT_TRUE(app.IsEditorMode());
    EXPECT_TRUE(dispatcher.IsFileListing());
    // The dispatcher is one shared instance, so switching back also keeps the listing from staying
    // on for later code in this process.
    run("false");
    EXPECT_FALSE(app.IsEditorMode());
    EXPECT_FALSE(dispatcher.IsFileListing());
    // Each run pushes four arguments, so an empty stack after two runs shows that the commands
    // took all eight.
    EXPECT_TRUE(app.GetArgumentStack().IsEmpty());
}

TEST(Host, CurtlChoosesTheTimeLineOfATimeLineModifier)
{
    RecordingPresenter boxes;
    CaptureOutput out;
    CPallomir app;
    app.SetPluginDir("none");
    app.LoadPlugins();
    app.CreateGlobalComplex();
    app.SetCommandInput(CPallomir::StreamPtr(
        new StringInput(Token("inner", 3) + Token("Misc\\TimeLine", 3) + Token("createmodifier", 1) +
                        Token("__global__", 3) + Token("$global", 3) + Token("selectentity", 1) +
                        Token("1", 3) + Token("curtl", 3) + Token("setparam", 1))));
    app.SetReplyOutput(&out);
    app.Listen();
    ASSERT_EQ(app.GetTimeLines().Size(), 2u);
    EXPECT_EQ(app.GetCurTimeLine(), app.GetTimeLines()[1]);
    // "reset" destroys the modifier: time line 0 is current again.
    app.SetCommandInput(CPallomir::StreamPtr(new StringInput(Token("reset", 1))));
    app.Listen();
    EXPECT_EQ(app.GetCurTimeLine(), app.GetTimeLines()[0]);
    EXPECT_EQ(app.GetComplexes().Size(), 1u);
}
