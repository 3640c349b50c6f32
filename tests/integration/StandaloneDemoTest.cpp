// A finished demo as it is sent to people: the stripped player with its archive, copied into
// a folder that holds nothing else, must play; and the player may only need libraries that
// the runtime packages provide, with the codec libraries left out altogether.
#include "ChildProcess.h"
#include "protocol/TQTestStreams.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <tuple>

using pallomir::test::PackTool;
using pallomir::test::PlayerBinary;
using pallomir::test::ReadFile;
using pallomir::test::RunChild;
using pallomir::test::ScriptToken;
using pallomir::test::WriteFile;

namespace {

namespace fs = std::filesystem;

// The output of a shell command, or nothing when it failed.
std::string CommandOutput(const std::string& command, const std::string& file)
{
    if (std::system(("(" + command + ") > '" + file + "' 2>&1").c_str()) != 0) return {};
    return ReadFile(file);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The libraries the program names as NEEDED in its dynamic section.
std::vector<std::string> NeededLibraries(const std::string& program)
{
    std::vector<std::string> needed;
    for (const std::string& line : Lines(CommandOutput("readelf -d -W '" + program + "'", "readelf.txt"))) {
        const std::size_t open = line.find("(NEEDED)");
        const std::size_t from = line.find('[');
        const std::size_t to = line.find(']');
        if (open != std::string::npos && from != std::string::npos && to > from)
            needed.push_back(line.substr(from + 1, to - from - 1));
    }
    return needed;
}

} // namespace

TEST(StandaloneDemo, StrippedDemoPlaysFromAFolderWithNothingElse)
{
    WriteFile("script.txt",
              ScriptToken("Alone hello", 3) + ScriptToken("msg", 1) + ScriptToken("Played on its own", 2));
    ASSERT_EQ(RunChild(PackTool(), {"create", "--solid", "demo.rar", "script.txt"}, "pack").exitCode, 0)
        << ReadFile("pack.err");
    fs::create_directory("alone");
    const auto packed = RunChild(PackTool(), {"demo", PlayerBinary(), "demo.rar", "alone/demo"}, "pack");
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_NE(packed.out.find("stripped from"), std::string::npos) << packed.out;
    EXPECT_LT(fs::file_size("alone/demo"), fs::file_size(PlayerBinary()));
    fs::remove("script.txt");
    fs::remove("demo.rar");

    const fs::path home = fs::current_path();
    const std::string demo = (home / "alone" / "demo").string();
    fs::current_path(home / "alone");
    const auto played = RunChild(demo, {"-s", "-w"}, "../played");
    fs::current_path(home);
    EXPECT_EQ(played.exitCode, 0) << played.err;
    EXPECT_NE(played.err.find("The message just sent was: 'Alone hello'"), std::string::npos) << played.err;
    EXPECT_NE(played.err.find("Played on its own"), std::string::npos) << played.err;
    EXPECT_EQ(ReadFile("alone/Error.log").find("No script"), std::string::npos);
}

// A machine with the runtime packages but not the development ones must start the demo: every
// library it needs resolves to a file no -dev package owns, and the codec libraries, which
// only compressed recordings use, are not among them.
TEST(StandaloneDemo, PlayerNeedsOnlyRuntimeLibrariesAndNoCodecs)
{
    WriteFile("script.txt", ScriptToken("x", 3));
    ASSERT_EQ(RunChild(PackTool(), {"create", "demo.rar", "script.txt"}, "pack").exitCode, 0);
    ASSERT_EQ(RunChild(PackTool(), {"demo", PlayerBinary(), "demo.rar", "demo"}, "pack").exitCode, 0);
    const std::string demo = (fs::current_path() / "demo").string();

    const std::vector<std::string> needed = NeededLibraries(demo);
    ASSERT_FALSE(needed.empty());
    for (const std::string& library : needed) {
        EXPECT_NE(library.find(".so."), std::string::npos) << library << ": not a versioned soname";
        for (const char* codec : {"libavcodec", "libavformat", "libavutil", "libswscale", "libswresample"})
            EXPECT_NE(library.rfind(codec, 0), 0u) << library;
    }

    const std::string resolved = CommandOutput("ldd '" + demo + "'", "ldd.txt");
    ASSERT_FALSE(resolved.empty());
    EXPECT_EQ(resolved.find("not found"), std::string::npos) << resolved;
    if (std::system("command -v dpkg-query > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no dpkg to name the packages";
    // One query for all: dpkg names the package of every file it knows (real files, with
    // the merged /lib resolved); files of no package are this machine's own and pass.
    std::string query = "dpkg-query -S";
    for (const std::string& line : Lines(resolved)) {
        const std::size_t arrow = line.find("=> /");
        if (arrow != std::string::npos)
            query += " '" +
                     fs::canonical(line.substr(arrow + 3, line.find(" (", arrow) - arrow - 3)).string() + "'";
    }
    std::ignore = std::system(("(" + query + ") > owners.txt 2> /dev/null").c_str());
    const std::vector<std::string> owners = Lines(ReadFile("owners.txt"));
    EXPECT_FALSE(owners.empty());
    for (const std::string& owner : owners) {
        // "pkg-a:amd64, pkg-b:amd64: /usr/lib/..."
        std::istringstream packages(owner.substr(0, owner.find(": /")));
        for (std::string package; std::getline(packages >> std::ws, package, ',');) {
            package = package.substr(0, package.find(':'));
            EXPECT_FALSE(package.size() > 4 && package.compare(package.size() - 4, 4, "-dev") == 0)
                << owner << ": a development package";
        }
    }
}
