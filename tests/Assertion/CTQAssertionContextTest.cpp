/*
 * Checks what a failed assertion reports and that its handlers can be replaced. The first test
 * follows one failure into both the error log and a recorded message box; the second swaps the
 * handlers for its own and expects no box.
 */
#include "Assertion/CTQAssertionContext.h"
#include "IO/CTQLog.h"
#include "support/RecordingPresenter.h"
#include "support/ScopedCwd.h"

#include <gtest/gtest.h>

using Tolvark::Assertion::CTQAssertionContext;

TEST(CTQAssertionContext, ReportGoesToTheErrorLogAndABox)
{
    pallomir::test::ScopedCwd<Tolvark::IO::CTQLog> cwd;
    pallomir::test::RecordingPresenter boxes;
    CTQAssertionContext context("TQModifier.h");
    context.Fail("slot<GetInputSlotAmount()", "slot out of bounds", "GetInputSlot", 120, {{"slot", "3"}});
    // The logs are closed before the file is read back, so the check does not depend on a log
    // still being open.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    const std::string error = pallomir::test::ReadFile("Error.log");
    // Searching for the text, not comparing the whole file, allows other content around the
    // report.
    EXPECT_NE(error.find("Assertion failed in TQModifier.h:120(GetInputSlot)\r\n"
                         "Expression: 'slot<GetInputSlotAmount()'\r\n"
                         "Message: 'slot out of bounds'\r\n"
                         "Values:\r\n"
                         "\tslot = '3'\r\n"),
              std::string::npos)
        << error;
    // ASSERT ends the test here on a wrong count, before boxes[0] could index an empty list.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Marrick");
    EXPECT_EQ(boxes.boxes[0].headline, "Assertion failed: 'slot out of bounds'");
    EXPECT_EQ(boxes.boxes[0].body,
              "Expression: 'slot<GetInputSlotAmount()'\r\n File: 'TQModifier.h'\r\n Line: '120'\r\n "
              "Function: 'GetInputSlot'");
    EXPECT_EQ(boxes.boxes[0].kind, 2);
}

TEST(CTQAssertionContext, ExtraHandlersSeeTheContext)
{
    pallomir::test::RecordingPresenter boxes;
    CTQAssertionContext context("file.cpp");
    // With the handlers cleared, only the lambda added below is left to run, so the box list must
    // stay empty.
    context.ClearHandlers();
    int seen = 0;
    context.AddHandler([&](const CTQAssertionContext& c) { seen = c.Line(); });
    context.Fail("x", "", "f", 9);
    EXPECT_EQ(seen, 9);
    EXPECT_TRUE(boxes.boxes.empty());
}
