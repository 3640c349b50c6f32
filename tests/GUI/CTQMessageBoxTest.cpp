/*
 * Checks where message boxes go. While a recording presenter exists it collects them, with
 * caption, kind and headline, and without one the text ends up on standard error and in the info
 * log.
 */
#include "GUI/CTQMessageBox.h"
#include "IO/CTQLog.h"
#include "support/RecordingPresenter.h"
#include "support/ScopedCwd.h"

#include <gtest/gtest.h>

using Tolvark::GUI::CTQMessageBox;

TEST(CTQMessageBox, ShortFormUsesKindZeroAndTheDefaultHeadline)
{
    // Has to be alive before the first Show, as it is the presenter that keeps the boxes from the
    // headless path.
    pallomir::test::RecordingPresenter boxes;
    CTQMessageBox().Show("Message", "Hello");
    CTQMessageBox().Show("Pallomir.W32", "boom", "An exception occurred. Terminating.", 2);
    CTQMessageBox::ShowPlain("Demosystem options", "Usage: ...");
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].caption, "Message");
    EXPECT_EQ(boxes.boxes[0].kind, 0);
    EXPECT_EQ(boxes.boxes[0].headline, CTQMessageBox::kDefaultHeadline);
    EXPECT_EQ(boxes.boxes[1].headline, "An exception occurred. Terminating.");
    EXPECT_EQ(boxes.boxes[1].kind, 2);
    EXPECT_TRUE(boxes.boxes[2].plain);
}

TEST(CTQMessageBox, HeadlessBoxGoesToStandardErrorAndTheLog)
{
    pallomir::test::ScopedCwd<Tolvark::IO::CTQLog> cwd;
    ::testing::internal::CaptureStderr();
    CTQMessageBox().Show("Message", "Hello there");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[Message]"), std::string::npos);
    EXPECT_NE(err.find("Hello there"), std::string::npos);
    // The log is closed before it is read, so that what was written is in the file by then.
    Tolvark::IO::CTQLog::Instance().CloseAll();
    EXPECT_NE(pallomir::test::ReadFile("Info.log").find("Message box 'Message': "), std::string::npos);
}
