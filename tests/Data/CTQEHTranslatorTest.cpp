#include "Data/Exceptions/CTQEHTranslator.h"
#include "Data/Exceptions/CTQStructuredException.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using Tolvark::Data::Exceptions::CTQEHTranslator;
using Tolvark::Data::Exceptions::CTQStructuredException;

TEST(CTQStructuredException, TextAndNames)
{
    const CTQStructuredException e(0xC0000005u, 0x1234);
    EXPECT_STREQ(
        e.GetMessage(),
        "A Win32 structured exception has occurred at address 0x1234: 'access violation' (0xc0000005)");
    EXPECT_STREQ(CTQStructuredException::NameOf(0xC0000094u), "integer divide by zero");
    EXPECT_STREQ(CTQStructuredException::NameOf(0x12345678u), "<unkown>");
    EXPECT_EQ(CTQStructuredException::CodeOfSignal(SIGFPE, FPE_INTDIV), 0xC0000094u);
    EXPECT_EQ(CTQStructuredException::CodeOfSignal(SIGILL, ILL_ILLOPC), 0xC000001Du);
}

namespace {
// Runs body in a child process and gives its wait status.
template <class F> int InChild(F body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// A store to a page without access: a real fault that no sanitizer intercepts first.
void Crash()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}
} // namespace

TEST(CTQEHTranslator, FaultIsReportedAndEndsTheProcess)
{
    const int status = InChild([] {
        CTQEHTranslator::Instance().InstallForThisThread();
        Crash();
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), CTQEHTranslator::kCrashExitCode);
    EXPECT_NE(pallomir::test::ReadFile("Error.log").find("'access violation' (0xc0000005)\r\n"),
              std::string::npos);
}

TEST(CTQEHTranslator, ThreadsWithoutTheTranslatorKeepTheDefaultAction)
{
    const int status = InChild([] { Crash(); });
    // Killed by the signal (or stopped by a sanitizer's own handler), never reported as ours.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == CTQEHTranslator::kCrashExitCode);
    EXPECT_EQ(pallomir::test::ReadFile("Error.log").find("access violation"), std::string::npos);
}
