/*
 * Checks shader compilation in a separate process, and the cache in front of the compiler. A
 * server process hands the work to a worker, so source that crashes the compiler costs a worker
 * and comes back as a failed result. The cache looks in memory, then on disk, then compiles, and
 * stores what it made under a key built from source, entry point and profile. The cache and the
 * server are shared by the whole process, so the cache fixture resets directory and memory before
 * a test.
 */
#include "platform/fx/CompileCache.h"
#include "platform/fx/IsolatedHlslCompiler.h"
#include "platform/fx/Sha256.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

namespace pallomir::fx {
namespace {

using ::testing::HasSubstr;

const char* const kPixel =
    "float4 tint;\nfloat4 f(float2 uv : TEXCOORD0) : COLOR { return float4(uv, 0, 1) * tint; }";
// glslang dies on noise() as written (the effect layer mends it before compiling).
const char* const kCrash = "float4 f(float2 uv : TEXCOORD0) : COLOR { return noise(uv); }";

TEST(CompilerWorker, ACrashCostsAWorkerNotThePlayerNorTheServer)
{
    ASSERT_TRUE(StartCompilerWorker());
    const int server = CompilerWorkerProcess();
    ASSERT_GT(server, 0);

    const HlslCompileResult crashed = CompileHlslIsolated(kCrash, "f", "ps_2_0");
    EXPECT_FALSE(crashed.ok);
    EXPECT_TRUE(crashed.compilerFailed);
    EXPECT_THAT(crashed.errors, HasSubstr("the shader compiler failed on 'f' (signal 11)"));

    // The server started a new worker, which compiles as the player would in its own process.
    const HlslCompileResult isolated = CompileHlslIsolated(kPixel, "f", "ps_2_0");
    ASSERT_TRUE(isolated.ok) << isolated.errors;
    // Compiled both in the worker and in this process: moving the work out must not change the
    // generated program.
    EXPECT_EQ(isolated.shader.glsl, CompileHlsl(kPixel, "f", "ps_2_0").shader.glsl);
    EXPECT_EQ(CompilerWorkerProcess(), server);

    // An undeclared name is a fault of the source, so the result fails without compilerFailed. The
    // cache relies on this difference to decide what it keeps.
    const HlslCompileResult error = CompileHlslIsolated("float4 f() : COLOR { return x; }", "f", "ps_2_0");
    EXPECT_FALSE(error.ok);
    EXPECT_FALSE(error.compilerFailed);
    EXPECT_THAT(error.errors, HasSubstr("'x'"));
}

TEST(CompilerWorker, AServerThatDiedIsStartedAgain)
{
    ASSERT_TRUE(StartCompilerWorker());
    const int server = CompilerWorkerProcess();
    // SIGKILL cannot be caught, so the server gets no chance to say goodbye. The next compile has
    // to notice that and start another, which shows as a new process number.
    ASSERT_EQ(kill(server, SIGKILL), 0);
    const HlslCompileResult result = CompileHlslIsolated(kPixel, "f", "ps_2_0");
    EXPECT_TRUE(result.ok) << result.errors;
    EXPECT_NE(CompilerWorkerProcess(), server);
    StopCompilerWorker();
    EXPECT_EQ(CompilerWorkerProcess(), 0);
    EXPECT_TRUE(CompileHlslIsolated(kPixel, "f", "ps_2_0").ok); // started on first use
}

TEST(CompilerWorker, ThreadsTakeTurns)
{
    std::vector<std::future<HlslCompileResult>> results;
    // launch::async forces real threads, so the requests compete for the server. Request 2 crashes
    // the compiler, and the other three must still get their own answers, whichever order they are
    // served in.
    for (int i = 0; i < 4; ++i)
        results.push_back(std::async(std::launch::async, [i] {
            return CompileHlslIsolated(i == 2 ? kCrash : kPixel, "f", i % 2 ? "ps_3_0" : "ps_2_0");
        }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(results[i].get().ok, i != 2) << i;
}

class CompileCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_directory = (std::filesystem::current_path() / "cache-test").string();
        // Entries left on disk by an earlier run would turn the expected misses into hits.
        std::filesystem::remove_all(m_directory);
        cache.SetDirectory(m_directory);
        cache.ClearMemory();
    }
    void TearDown() override { cache.SetDirectory((std::filesystem::current_path() / "fx-cache").string()); }

    CompileCache& cache = CompileCache::Instance();
    std::string m_directory;
};

TEST_F(CompileCacheTest, MemoryThenDiskThenCompiler)
{
    const std::string key = CompileCache::Key(kPixel, "f", "ps_2_0");
    // The counters belong to the shared instance and also count other tests, so only differences
    // are compared.
    const CompileCacheCounts before = cache.Counts();
    const HlslCompileResult cold = CompileHlslCached(kPixel, "f", "ps_2_0");
    ASSERT_TRUE(cold.ok) << cold.errors;
    EXPECT_TRUE(std::filesystem::exists(cache.EntryPath(key)));
    EXPECT_EQ(cache.EntryPath(key).rfind(m_directory, 0), 0u);

    const HlslCompileResult warm = CompileHlslCached(kPixel, "f", "ps_2_0");
    // With memory emptied, the next identical request can be met only from the file on disk.
    cache.ClearMemory();
    const HlslCompileResult disk = CompileHlslCached(kPixel, "f", "ps_2_0");
    const CompileCacheCounts after = cache.Counts();
    EXPECT_EQ(after.misses - before.misses, 1u);
    EXPECT_EQ(after.memoryHits - before.memoryHits, 1u);
    EXPECT_EQ(after.diskHits - before.diskHits, 1u);
    for (const HlslCompileResult* same : {&warm, &disk}) {
        EXPECT_TRUE(same->ok);
        EXPECT_EQ(same->shader.glsl, cold.shader.glsl);
        ASSERT_EQ(same->shader.constants.size(), 1u);
        EXPECT_EQ(same->shader.constants[0].name, "tint");
    }
    // Everything that decides the result is in the key.
    EXPECT_NE(CompileCache::Key(kPixel, "f", "ps_3_0"), key);
    EXPECT_NE(CompileCache::Key(kPixel, "g", "ps_2_0"), key);
    // Even one trailing space changes the key, as the source is not normalised first.
    EXPECT_NE(CompileCache::Key(std::string(kPixel) + " ", "f", "ps_2_0"), key);
    // Simply joining the parts would give the same text for both, so the key has to mark where one
    // part ends.
    EXPECT_NE(CompileCache::Key("f", "", "ps_2_0"), CompileCache::Key("", "f", "ps_2_0"));
}

TEST_F(CompileCacheTest, DamagedEntriesAreIgnoredAndMadeAgain)
{
    const std::string key = CompileCache::Key(kPixel, "f", "ps_2_0");
    ASSERT_TRUE(CompileHlslCached(kPixel, "f", "ps_2_0").ok);
    const std::string path = cache.EntryPath(key);
    std::string whole;
    {
        std::ifstream file(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(file), {});
    }
    // Overwrites the entry and empties memory so that the file really is read. A damaged file must
    // be counted, compiled afresh and written back byte for byte, so the next kind of damage
    // starts from a good entry.
    const auto damage = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        cache.ClearMemory();
        const size_t damaged = cache.Counts().damaged;
        const HlslCompileResult result = CompileHlslCached(kPixel, "f", "ps_2_0");
        EXPECT_TRUE(result.ok) << result.errors;
        EXPECT_EQ(cache.Counts().damaged, damaged + 1);
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), whole) << "made again";
    };
    std::string flipped = whole;
    // One flipped bit leaves the length unchanged, so only a check of the content can find it.
    flipped[flipped.size() - 10] ^= 0x20; // a byte of the program text
    damage(flipped);
    damage(whole.substr(0, whole.size() / 2)); // cut short
    damage("PMFXC01\n");
    std::string otherKey = whole;
    otherKey[12] ^= 1; // an entry that belongs to another key
    damage(otherKey);
}

TEST_F(CompileCacheTest, FailuresOfTheCompilerAreNotKeptAndTheDiskCanBeOff)
{
    ASSERT_FALSE(CompileHlslCached(kCrash, "f", "ps_2_0").ok);
    EXPECT_FALSE(std::filesystem::exists(cache.EntryPath(CompileCache::Key(kCrash, "f", "ps_2_0"))));
    // Errors of the source are a property of the source: kept.
    ASSERT_FALSE(CompileHlslCached("float4 f() : COLOR { return y; }", "f", "ps_2_0").ok);
    EXPECT_TRUE(std::filesystem::exists(
        cache.EntryPath(CompileCache::Key("float4 f() : COLOR { return y; }", "f", "ps_2_0"))));

    cache.SetDirectory("");
    EXPECT_EQ(cache.EntryPath("00"), "");
    EXPECT_TRUE(CompileHlslCached(kPixel, "f", "vs_3_0").ok);
    // The one file is the source error kept above: the crash was not stored, and the last compile
    // ran with the disk off.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_directory))
        ++files;
    EXPECT_EQ(files, 1u);
}

TEST(Sha256, KnownDigests)
{
    // 1000 bytes are 15 whole blocks of 64 and 40 more, so the last case also covers state carried
    // from block to block.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& [text, digest] : cases) {
        Sha256 hash;
        hash.Add(text);
        EXPECT_EQ(hash.Hex(), digest) << text.size();
    }
}

} // namespace
} // namespace pallomir::fx
