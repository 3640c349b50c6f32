// Every effect test process compiles through the compiler worker, started before any test
// makes a device (and so before the graphics driver starts its threads), and keeps compiled
// programs in its own temporary directory, never in the user's cache.
#include "platform/fx/CompileCache.h"
#include "platform/fx/IsolatedHlslCompiler.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class FxTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        pallomir::fx::CompileCache::Instance().SetDirectory(
            (std::filesystem::current_path() / "fx-cache").string());
        ASSERT_TRUE(pallomir::fx::StartCompilerWorker());
    }
    void TearDown() override { pallomir::fx::StopCompilerWorker(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new FxTestEnvironment);

} // namespace
