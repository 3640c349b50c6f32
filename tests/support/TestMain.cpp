// Every test process works in a temporary directory of its own: the player writes its
// log files and outputs into the current directory, and tests must not share them.
// ctest runs each test case as its own process, so each case gets a clean directory.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto dir = std::make_unique<pallomir::test::TempDir>("pallomir-test");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir->path());
    // Compiled effects go to a cache of the test's own, never to the user's.
    ::setenv("PALLOMIR_FX_CACHE", (dir->path() / "fx-cache").c_str(), 0);
    const int rc = RUN_ALL_TESTS();
    std::filesystem::current_path(previous);
    if (std::getenv("PALLOMIR_KEEP_TEST_DIRS")) (void)dir.release();
    return rc;
}
