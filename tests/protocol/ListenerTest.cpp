/*
 * Drives the application's listener with scripted tokens and checks everything it gives back:
 * reply bytes, message boxes, log lines and the argument stack. Most tests build a Session, call
 * Listen, which returns when the input ends or a command quits, and then inspect what is left.
 * Argument tokens pile up on the stack until a command takes them. Tests that leave arguments
 * there often clear them at the end, since the application logs a warning for each one at
 * shutdown.
 */
#include "protocol/CTQMessage.h"
#include "protocol/TQCommandTable.h"
#include "protocol/TQTestStreams.h"
#include "shell/CPallomir.h"
#include "shell/ITQLoadingScreen.h"

#include "IO/CTQLog.h"
#include "IO/CTQMStream.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

using pallomir::test::CaptureOutput;
using pallomir::test::RecordingPresenter;
using pallomir::test::ScriptToken;
using pallomir::test::StringInput;
using pallomir::test::Token;
using Tolvark::Data::CTQString;

namespace {

// Runs a script through the listener of a fresh application object with a reply output.
struct Session {
    explicit Session(const std::string& script)
    {
        app.SetCommandInput(CPallomir::StreamPtr(new StringInput(script)));
        app.SetReplyOutput(&replies);
    }
    void Listen() { app.Listen(); }
    // Members are destroyed in reverse order, so the application goes first, while the presenter
    // and the reply stream it may still use exist.
    RecordingPresenter boxes;
    CaptureOutput replies;
    CPallomir app;
};

std::string ErrorLog()
{
    // Closing the logs makes sure that the file holds all lines before it is read.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return pallomir::test::ReadFile("Error.log");
}

} // namespace

TEST(Listener, CommandTableHoldsTheCommandsInOrder)
{
    CPallomir app;
    // A command name maps to its index in the table, and there must be one handler for each index.
    ASSERT_EQ(app.GetCommandMap().Size(), 37u);
    ASSERT_EQ(app.GetHandlers().Size(), 37u);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(*app.GetCommandMap().Find(CTQString(Tolvark::Common::kTQCommandNames[i])), i);
    // Mixed case must find the command as well.
    EXPECT_EQ(*app.GetCommandMap().Find(CTQString("SetDemoLength")), 31);
    EXPECT_EQ(&CPallomir::Instance(), &app);
}

TEST(Listener, AnswersEveryTokenTypeByteForByte)
{
    // The last token is written by hand because Token would compute a proper size, and the case
    // needs a size of 0.
    Session s(Token("hello", 3) + Token("Hi there", 2) + Token("xyz", 9) + Token("bogus", 1) +
              Token("push", 1) + std::string("0;7;silent;"));
    s.Listen();
    // A reply keeps the type of its token. Unknown types 9 and 7 get their own text back. The
    // sizes follow the message format: the 28 bytes about 'bogus', one type digit and two size
    // digits make 31.
    EXPECT_EQ(s.replies.bytes, "4;3;OK;"
                               "4;2;OK;"
                               "5;9;xyz;"
                               "31;1;Unrecognized command 'bogus';"
                               "4;1;OK;"
                               "0;7;silent;");
    ASSERT_EQ(s.boxes.boxes.size(), 1u);
    EXPECT_EQ(s.boxes.boxes[0].caption, "Message");
    EXPECT_EQ(s.boxes.boxes[0].body, "Hi there");
    auto& args = s.app.GetArgumentStack();
    // Of the six tokens only "hello" and push leave something on the stack, and push leaves its
    // own name.
    ASSERT_EQ(args.Size(), 2u);
    EXPECT_EQ(args.Top().Str(), "push");
    EXPECT_EQ(args[0].Str(), "hello");
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Unknown message type '9' msg: xyz\r\n"), std::string::npos);
    // An unknown type is logged only when the size isn't 0.
    EXPECT_EQ(log.find("silent"), std::string::npos);
}

TEST(Listener, NulBetweenScriptTokensReadsAsSizeZero)
{
    Session s(ScriptToken("a", 3) + ScriptToken("xyz", 9) + "4;3;ab;");
    s.Listen();
    // The NUL after the first token joins the size field of the second and turns it into 0, so
    // type 9 is echoed with size 0 and not logged.
    EXPECT_EQ(s.replies.bytes, "4;3;OK;0;9;xyz;4;3;OK;");
    EXPECT_EQ(ErrorLog().find("Unknown message type"), std::string::npos);
    s.app.GetArgumentStack().Clear();
}

TEST(Listener, FailingCommandsAnswerFailedAndKeepTheirArguments)
{
    // The first msg finds an empty stack. Then df fails to read "maybe" as a bool, and the last
    // msg must still work with the argument pushed after that failure.
    Session s(Token("msg", 1) + Token("7", 3) + Token("maybe", 3) + Token("df", 1) + Token("note", 3) +
              Token("msg", 1));
    s.Listen();
    EXPECT_EQ(s.replies.bytes, "45;1;FAILED: FATAL: A stack underflow occurred!;"
                               "4;3;OK;"
                               "4;3;OK;"
                               "47;1;FAILED: Conversion fault converting to bool!;"
                               "4;3;OK;"
                               "4;1;OK;");
    EXPECT_EQ(s.boxes.Bodies(), (std::vector<std::string>{"FATAL: A stack underflow occurred!",
                                                          "Conversion fault converting to bool!",
                                                          "The message just sent was: 'note'"}));
    // The last msg took "note", while the two arguments of the failed df are back in their old
    // order.
    ASSERT_EQ(s.app.GetArgumentStack().Size(), 2u);
    EXPECT_EQ(s.app.GetArgumentStack().Top().Str(), "maybe");
    EXPECT_NE(ErrorLog().find("df failed: 'Conversion fault converting to bool!'\r\n"), std::string::npos);
    s.app.GetArgumentStack().Pop();
    s.app.GetArgumentStack().Pop();
}

TEST(Listener, QuitIsAnsweredAndEndsTheLoop)
{
    Session s(Token("quit", 1) + Token("after", 3));
    s.Listen();
    // The quit command itself is still answered, but the token behind it is neither answered nor
    // pushed.
    EXPECT_EQ(s.replies.bytes, "4;1;OK;");
    EXPECT_FALSE(s.app.IsRunning());
    EXPECT_TRUE(s.app.GetArgumentStack().IsEmpty());
}

TEST(Listener, ReportErrorSendsItsTextInsteadOfTheNextAnswer)
{
    Session s(Token("a", 3) + Token("b", 3));
    // Reported before any token is read, so the text takes the place of the first "OK" and goes
    // out with type 1. The second token is answered normally.
    s.app.ReportError("Error renaming complex: not enough arguments");
    s.Listen();
    EXPECT_EQ(s.replies.bytes, "47;1;Error renaming complex: not enough arguments;4;3;OK;");
    EXPECT_NE(ErrorLog().find("Error renaming complex: not enough arguments\r\n"), std::string::npos);
    s.app.GetArgumentStack().Clear();
}

TEST(Listener, OverlongFieldEndsTheListenerWithItsBox)
{
    // The text of 300 bytes exceeds the 255 a field can hold. The exception ends the loop, so "b"
    // gets no answer.
    Session s(Token("a", 3) + "300;3;" + std::string(300, 'z') + ";" + Token("b", 3));
    s.Listen();
    EXPECT_EQ(s.replies.bytes, "4;3;OK;");
    ASSERT_EQ(s.boxes.boxes.size(), 1u);
    EXPECT_EQ(s.boxes.boxes[0].caption, "Pallomir.W32");
    EXPECT_EQ(s.boxes.boxes[0].headline, "Listening thread has been terminated due to an exception.");
    EXPECT_EQ(s.boxes.boxes[0].kind, 2);
    EXPECT_EQ(s.boxes.boxes[0].body.rfind("Buffer overflow at GetValue", 0), 0u);
    s.app.GetArgumentStack().Clear();
}

TEST(Listener, EditorModeHoldsTheFrameLockWhileATokenIsHandled)
{
    Session s(Token("busy", 2) + Token("idle", 2));
    // Both flags start with the opposite of the expected value, so the test also fails if a box
    // never appears.
    bool lockedDuringFirst = false;
    bool lockedDuringSecond = true;
    s.boxes.onPresent = [&](const Tolvark::GUI::TQMessageBoxRequest& box) {
        // The lock is tried from another thread because the listener's own thread may already hold
        // it, and trying a held std::mutex again from its owner is undefined. Waiting for the
        // result keeps the probe inside the handling of the token.
        const bool taken = std::async(std::launch::async, [&] {
                               const bool got = s.app.GetFrameLock().try_lock();
                               if (got) s.app.GetFrameLock().unlock();
                               return !got;
                           }).get();
        if (box.body == "busy") {
            lockedDuringFirst = taken;
            // Leaving editor mode while the first token is handled must take effect for the
            // second.
            s.app.SetEditorMode(false);
        } else {
            lockedDuringSecond = taken;
        }
    };
    s.app.SetEditorMode(true);
    s.Listen();
    EXPECT_TRUE(lockedDuringFirst);
    EXPECT_FALSE(lockedDuringSecond);
}

namespace {

struct RecordingScreen : ITQLoadingScreen {
    explicit RecordingScreen(std::vector<std::string>& events) : events(events) {}
    void Begin(int expected) override { events.push_back("begin " + std::to_string(expected)); }
    // Only the last ratio is kept, so the recorded events don't depend on how often the bar is
    // drawn.
    void Draw(float ratio) override { last = ratio; }
    void End() override { events.push_back("end " + std::to_string(last)); }
    std::vector<std::string>& events;
    // A value no real ratio has, so an End without any Draw would show up in the events.
    float last = -1;
};

} // namespace

TEST(Listener, SeekableScriptLoadsBehindTheLoadingScreenWithoutAnswers)
{
    RecordingPresenter boxes;
    const std::string script = ScriptToken("1", 3) + ScriptToken("2", 3) + ScriptToken("push", 1);
    std::vector<char> bytes(script.begin(), script.end());
    CPallomir app;
    std::vector<std::string> events;
    app.SetLoadingScreen(std::make_unique<RecordingScreen>(events));
    // Unlike StringInput this stream can seek, which is what brings up the loading screen.
    app.SetCommandInput(CPallomir::StreamPtr(new Tolvark::IO::CTQIMStream<char>(bytes)));
    app.Listen();
    // The NUL after the last token reads as one more empty token, which the bar absorbs.
    EXPECT_EQ(events, (std::vector<std::string>{"begin 3", "end 1.000000"}));
    EXPECT_FALSE(app.IsLoading());
    // The two arguments and push's own name. The extra empty token must not add a fourth.
    EXPECT_EQ(app.GetArgumentStack().Size(), 3u);
    app.GetArgumentStack().Clear();
}

TEST(Listener, ArgumentsLeftAtShutDownAreLoggedFromTheTop)
{
    {
        // The inner scope destroys the application, which writes the warnings, before the log is
        // read.
        Session s(Token("first", 3) + Token("second", 3));
        s.Listen();
    }
    const std::string log = ErrorLog();
    const auto second = log.find("Warning: Argument stack is not empty: Popping element 'second'\r\n");
    const auto first = log.find("Warning: Argument stack is not empty: Popping element 'first'\r\n");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
}
