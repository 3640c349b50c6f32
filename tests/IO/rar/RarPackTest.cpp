/*
 * Packs archives with CTQRarWriter, directly or through the command entry point TQPackMain, and
 * checks that the contents come back unchanged. The round trip runs once per Mode and reads each
 * archive with Extract, then with unar and lsar if unar is installed. The command tests run
 * TQPackMain in this process and judge its status, its captured streams and the files it leaves.
 * Expected contents come from calling the sample generators again with the same arguments, so the
 * comparisons depend on those being repeatable.
 */
#include "CTQRarWriter.h"
#include "RarTestSupport.h"
#include "TQPackCommands.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pallomir::test::rar;
using pallomir::test::ReadFile;
using pallomir::test::TempDir;
using pallomir::test::WriteFile;
using Tolvark::Tools::CTQRarWriter;

namespace {

struct Sample {
    const char* name; // as stored, with backslashes
    std::string content;
};

// The order matters: the round trip picks members 4 and 5 by index for its size bound. Each call
// builds the list anew with equal contents.
std::vector<Sample> Samples()
{
    return {
        {"script.txt", TextSample(30000)},
        {"data\\noise.bin", RandomSample(70000, 3)},
        {"data\\music.wav", WaveSample(60000)},
        {"data\\empty.txt", ""},
        {"data\\deep\\runs.bin", RunsSample(400000)},
        {"big.txt", TextSample(700000)}, // several Huffman blocks
        {"tiny.txt", "a"},
    };
}

bool HaveUnar()
{
    return std::system("command -v unar >/dev/null 2>&1") == 0;
}

// Each call replaces the strings behind errors and output instead of appending, so one string can
// serve several calls and then holds the last call's text. Null drops that stream.
int Pack(const std::vector<std::string>& args, std::string* errors = nullptr, std::string* output = nullptr)
{
    std::ostringstream out, err;
    const int status = Tolvark::Tools::TQPackMain(args, out, err);
    if (errors) *errors = err.str();
    if (output) *output = out.str();
    return status;
}

// The names of an ELF file's sections, as readelf lists them.
std::string SectionList(const fs::path& file)
{
    const fs::path listing = file.string() + ".sections";
    const std::string command = "readelf -S -W '" + file.string() + "' > '" + listing.string() + "' 2>&1";
    // A failed readelf yields an empty string, in which no section is found; a check that a
    // section is absent therefore needs one beside it that finds a present section.
    return std::system(command.c_str()) == 0 ? ReadFile(listing) : std::string();
}

std::string Slashes(std::string name)
{
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// solid goes to the writer's constructor, method to each AddFile call. The label becomes part of
// the test's name, so it must be unique and hold only letters, digits or underscores.
struct Mode {
    const char* label;
    bool solid;
    CTQRarWriter::Method method;
};

} // namespace

class RarRoundTrip : public ::testing::TestWithParam<Mode> {};

// What the packer writes reads back identically through our reader and through an
// independent one.
TEST_P(RarRoundTrip, OurReaderAndUnarGetEveryMemberBack)
{
    const Mode mode = GetParam();
    CTQRarWriter writer(mode.solid);
    writer.AddDirectory("data");
    for (const auto& s : Samples())
        writer.AddFile(s.name, ToBytes(s.content), mode.method);
    const std::string archive = ToString(writer.Finish());

    for (const auto& s : Samples()) {
        bool ok = false;
        // Members are stored with backslashes but asked for with forward slashes here, so the
        // lookup must accept both forms: data\deep\runs.bin is requested as data/deep/runs.bin.
        const std::string content = Extract(archive, Slashes(s.name), &ok);
        // Content alone cannot prove success for empty.txt, because a failed lookup could also
        // return an empty string; ok tells the two apart.
        EXPECT_TRUE(ok) << mode.label << " " << s.name;
        EXPECT_TRUE(content == s.content) << mode.label << " " << s.name;
    }
    if (mode.method == CTQRarWriter::Method::Compress) {
        // Members 4 and 5 hold 400000 and 700000 bytes, so the whole archive, including the 70000
        // bytes of noise and the wave, must stay below 550000.
        const auto total = Samples()[4].content.size() + Samples()[5].content.size();
        EXPECT_LT(archive.size(), total / 2) << "repetitive data should shrink";
    }

    // Skipping returns from the test here, after the checks with our own reader have run.
    if (!HaveUnar()) GTEST_SKIP() << "unar is not installed";
    TempDir dir;
    WriteFile(dir.path() / "a.rar", archive);
    const std::string command = "cd '" + dir.path().string() + "' && unar -q -D -o out a.rar >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << mode.label;
    // lsar's test mode checks every member's CRC.
    const std::string test = "cd '" + dir.path().string() + "' && lsar -t a.rar >/dev/null 2>&1";
    EXPECT_EQ(std::system(test.c_str()), 0) << mode.label;
    for (const auto& s : Samples())
        EXPECT_TRUE(ReadFile(dir.path() / "out" / Slashes(s.name)) == s.content)
            << mode.label << " " << s.name;
}

INSTANTIATE_TEST_SUITE_P(Modes, RarRoundTrip,
                         ::testing::Values(Mode{"stored", false, CTQRarWriter::Method::Store},
                                           Mode{"compressed", false, CTQRarWriter::Method::Compress},
                                           Mode{"solid", true, CTQRarWriter::Method::Compress}),
                         [](const auto& info) { return std::string(info.param.label); });

// GoogleTest builds a new fixture for each test, so none sees another's files. Archives and
// outputs go beside demo, not into it, so packing demo never picks them up.
class PackCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Root() / "demo/img");
        WriteFile(Root() / "demo/script.txt", TextSample(4000));
        WriteFile(Root() / "demo/img/pic.bin", RandomSample(5000, 9));
        WriteFile(Root() / "demo/img/tune.wav", WaveSample(8000));
    }
    fs::path Root() const { return m_dir.path(); }
    std::string P(const char* relative) const { return (Root() / relative).string(); }

    TempDir m_dir;
};

TEST_F(PackCommands, CreateListAndExtractKeepFoldersAndContent)
{
    for (const char* option : {"--store", "--solid", "--compress-default"}) {
        std::vector<std::string> args{"create"};
        // The third entry is a label, not an option: for it create gets no option and uses its
        // default.
        if (std::string(option) != "--compress-default") args.push_back(option);
        args.push_back(P("a.rar"));
        args.push_back(P("demo"));
        ASSERT_EQ(Pack(args), 0) << option;
        const std::string archive = ReadFile(Root() / "a.rar");
        EXPECT_EQ(Extract(archive, "demo\\img\\pic.bin"), RandomSample(5000, 9)) << option;

        std::ostringstream listing, err;
        EXPECT_EQ(Tolvark::Tools::TQPackMain({"list", P("a.rar")}, listing, err), 0);
        EXPECT_NE(listing.str().find("demo\\img\\tune.wav"), std::string::npos) << listing.str();

        // Without this, files extracted in the previous round could satisfy the reads below even
        // if this round wrote nothing.
        fs::remove_all(Root() / "out");
        ASSERT_EQ(Pack({"extract", P("a.rar"), P("out")}), 0) << option;
        EXPECT_EQ(ReadFile(Root() / "out/demo/script.txt"), TextSample(4000));
        EXPECT_EQ(ReadFile(Root() / "out/demo/img/tune.wav"), WaveSample(8000));
    }
    // "DIR/." stores the folder's content at the top of the archive.
    ASSERT_EQ(Pack({"create", P("top.rar"), P("demo/.")}), 0);
    EXPECT_EQ(Extract(ReadFile(Root() / "top.rar"), "script.txt"), TextSample(4000));
}

TEST_F(PackCommands, FailuresNameTheFileOrMember)
{
    std::string err;
    WriteFile(Root() / "not.rar", "just text");
    EXPECT_NE(Pack({"list", P("not.rar")}, &err), 0);
    EXPECT_NE(err.find("not.rar"), std::string::npos);
    EXPECT_NE(Pack({"extract", P("not.rar"), P("out")}, &err), 0);
    EXPECT_NE(err.find("not.rar"), std::string::npos);
    EXPECT_NE(Pack({"create", P("x.rar"), P("missing")}, &err), 0);
    EXPECT_NE(err.find("missing"), std::string::npos);
    EXPECT_EQ(Pack({"frobnicate"}), 2);

    // A member whose data is damaged is named; the others still come out.
    ASSERT_EQ(Pack({"create", "--store", P("a.rar"), P("demo/.")}), 0);
    std::string archive = ReadFile(Root() / "a.rar");
    // --store keeps member bytes as they are, so the wave's RIFF tag can be found in the archive.
    // Its header takes 44 bytes, so offset 100 is byte 56 of the samples; flipping a bit there
    // changes no size, and only a check of the content can notice.
    const std::size_t at = archive.rfind("RIFF");
    ASSERT_NE(at, std::string::npos);
    archive[at + 100] ^= 1;
    WriteFile(Root() / "bad.rar", archive);
    EXPECT_EQ(Pack({"extract", P("bad.rar"), P("out")}, &err), 1);
    EXPECT_NE(err.find("tune.wav"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(Root() / "out/script.txt"), TextSample(4000));
    // The damaged member's bytes are not left behind as if they were the file.
    EXPECT_FALSE(fs::exists(Root() / "out/img/tune.wav"));

    // The test command decodes every member and checks it, writing nothing.
    std::string report;
    EXPECT_EQ(Pack({"test", P("a.rar")}, &err, &report), 0) << err;
    EXPECT_NE(report.find(": 3 files intact"), std::string::npos) << report;
    EXPECT_EQ(Pack({"test", P("bad.rar")}, &err, &report), 1);
    EXPECT_NE(err.find("damaged img\\tune.wav"), std::string::npos) << err;
    EXPECT_NE(report.find(": 2 files intact, 1 damaged"), std::string::npos) << report;
}

TEST_F(PackCommands, ExtractRefusesNamesLeavingTheTarget)
{
    CTQRarWriter writer;
    // From the target out, this name leads to evil.txt directly under Root(), the path checked
    // below. Refusing it must not end the run: good.txt comes later in the archive and still has
    // to be written.
    writer.AddFile("..\\evil.txt", ToBytes("x"), CTQRarWriter::Method::Store);
    writer.AddFile("good.txt", ToBytes("y"), CTQRarWriter::Method::Store);
    WriteFile(Root() / "evil.rar", ToString(writer.Finish()));
    std::string err;
    EXPECT_EQ(Pack({"extract", P("evil.rar"), P("out")}, &err), 1);
    EXPECT_NE(err.find("evil.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(Root() / "evil.txt"));
    EXPECT_EQ(ReadFile(Root() / "out/good.txt"), "y");
}

TEST_F(PackCommands, DemoAppendsTheArchiveAndItsLength)
{
    WriteFile(Root() / "player", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(Pack({"create", P("d.rar"), P("demo/.")}), 0);
    std::string report;
    ASSERT_EQ(Pack({"demo", "--keep-symbols", P("player"), P("d.rar"), P("out.bin")}, nullptr, &report), 0);
    const std::string player = ReadFile(Root() / "player");
    const std::string archive = ReadFile(Root() / "d.rar");
    const std::string out = ReadFile(Root() / "out.bin");
    // The finished file is the player, the archive, then a 4-byte archive length, so the last four
    // bytes tell how far back the archive begins.
    ASSERT_EQ(out.size(), player.size() + archive.size() + 4);
    EXPECT_EQ(out.substr(0, player.size()), player);
    EXPECT_EQ(out.substr(player.size(), archive.size()), archive);
    std::uint32_t length = 0;
    // The length is stored lowest byte first: 34 12 00 00 reads as 0x1234, or 4660. Going through
    // uint8_t stops a char of 0x80 or more from being sign-extended.
    for (int i = 0; i < 4; ++i)
        length |= std::uint32_t(std::uint8_t(out[out.size() - 4 + i])) << (8 * i);
    EXPECT_EQ(length, archive.size());
    EXPECT_NE(fs::status(Root() / "out.bin").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(report.find(std::to_string(out.size()) + " bytes"), std::string::npos) << report;
    std::string err;
    EXPECT_EQ(Pack({"demo", "--keep-symbols", P("player"), P("player"), P("out2.bin")}, &err), 1);
    EXPECT_NE(err.find("player"), std::string::npos);
    // Without --keep-symbols the player must be a program strip understands; the error says
    // how to pack it anyway.
    EXPECT_EQ(Pack({"demo", P("player"), P("d.rar"), P("out3.bin")}, &err), 1);
    EXPECT_NE(err.find("--keep-symbols"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(Root() / "out3.bin"));
}

// A finished demo holds a stripped copy of the player: no symbol table or debug information,
// the player itself untouched. This test program, built with debug information, stands in
// for the player.
TEST_F(PackCommands, DemoStripsACopyOfThePlayerUnlessAskedToKeepSymbols)
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path player = Root() / "player";
    fs::copy_file(self, player);
    const std::string original = ReadFile(player);
    // If the test program had no symbol table, its absence from the packed copy would prove
    // nothing, so the test stops here.
    ASSERT_NE(SectionList(player).find(".symtab"), std::string::npos);
    ASSERT_EQ(Pack({"create", P("d.rar"), P("demo/.")}), 0);
    const std::string archive = ReadFile(Root() / "d.rar");

    std::string report, err;
    ASSERT_EQ(Pack({"demo", P("player"), P("d.rar"), P("small")}, &err, &report), 0) << err;
    const std::string small = ReadFile(Root() / "small");
    // Taking the archive and the 4 length bytes off the total leaves the player's new size: 5004
    // bytes with a 1000-byte archive give 4000.
    const std::size_t stripped = small.size() - archive.size() - 4;
    EXPECT_LT(stripped, original.size());
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF is one.
    EXPECT_EQ(small.substr(0, 4), "\x7f"
                                  "ELF");
    EXPECT_EQ(small.substr(stripped, archive.size()), archive);
    const std::string sections = SectionList(Root() / "small");
    // The dynamic symbols are needed at run time, so strip keeps them. Finding them also shows
    // that the listing is not empty, which the two absence checks below would accept.
    EXPECT_NE(sections.find(".dynsym"), std::string::npos) << sections;
    EXPECT_EQ(sections.find(".symtab"), std::string::npos) << sections;
    EXPECT_EQ(sections.find(".debug_"), std::string::npos) << sections;
    EXPECT_EQ(ReadFile(player), original);
    EXPECT_NE(report.find(std::to_string(small.size()) + " bytes (player " + std::to_string(stripped) +
                          ", stripped from " + std::to_string(original.size())),
              std::string::npos)
        << report;

    ASSERT_EQ(Pack({"demo", "--keep-symbols", P("player"), P("d.rar"), P("full")}, &err, &report), 0) << err;
    EXPECT_EQ(ReadFile(Root() / "full").substr(0, original.size()), original);
    EXPECT_NE(report.find("with symbols"), std::string::npos) << report;
}
