// The conformance cases against the listener of an application object in this process.
#include "conformance/TQConformance.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"

#include <gtest/gtest.h>

using namespace pallomir::test;

namespace {

// The folders are prepared before the application exists. The inner block destroys the application
// before the replies are read, and `replies` is declared outside it because the application is
// given its address.
std::string RunThroughListener(const ConformanceCase& c)
{
    PreparePluginDirectory(c.pluginPresent);
    PrepareDataFiles(c);
    RecordingPresenter boxes;
    CaptureOutput replies;
    {
        CPallomir app;
        app.SetCommandInput(CPallomir::StreamPtr(new StringInput(CaseInput(c))));
        app.SetReplyOutput(&replies);
        app.CreateGlobalComplex();
        app.Listen();
    }
    return WithoutSetupReply(c, replies.bytes);
}

} // namespace

TEST(Conformance, EveryCaseOverTheListener)
{
    const auto files = ConformanceCaseFiles();
    // Without this check an empty case folder would let the loop run zero times and the test pass.
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        for (const ConformanceCase& c : LoadConformanceCases(file)) {
            SCOPED_TRACE(c.file + ":" + std::to_string(c.line) + " " + c.name);
            EXPECT_EQ(RunThroughListener(c), CaseExpected(c));
        }
    }
}
