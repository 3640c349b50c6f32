/*
 * Tests reading single members by name out of RAR archives held in memory. Two kinds of input are
 * used: archives from the test data, each paired with a folder of expected files, and small ones
 * the writer builds on the spot, whose layout is known well enough to patch single bytes. The
 * Extract helper returns the content and reports success through ok, so an empty member and a
 * failure can be told apart. The last test goes through the archive stream instead.
 */
#include "CTQRarWriter.h"
#include "IO/CTQIRARStream.h"
#include "IO/TQRarExtract.h"
#include "RarTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace pallomir::test::rar;
using Tolvark::Tools::CTQRarWriter;

namespace {

// A name added here needs two things in the test data: the archive itself under rar, and a folder
// under rar/expected called like the archive without its extension.
const char* const kArchives[] = {
    "junrar_audio-text-unpack20.rar",   "junrar_regular-unpack15-dos.rar",
    "junrar_regular-unpack20.rar",      "rar250_AUTOREJ.RAR",
    "rar250_protect_head_rr1.rar",      "rarfile_rar2-unix-owner.rar",
    "rarfile_rar202-comment-nopsw.rar", "sharpcompress_Rar15.rar",
    "sharpcompress_Rar2.rar",           "wrar154_readme_store_solid.rar",
};

struct Member {
    std::string name;
    std::string content;
};

// The expected members of a test archive, named as the expected folder stores them.
std::vector<Member> ExpectedMembers(const std::string& archiveFile)
{
    const fs::path dir = TestData("rar/expected/" + fs::path(archiveFile).stem().string());
    std::vector<Member> members;
    // Names are relative to the folder and use forward slashes, whatever separator the archive
    // stores, so subfolders also test the matching of separators.
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file())
            members.push_back(
                {fs::relative(item.path(), dir).generic_string(), pallomir::test::ReadFile(item.path())});
    return members;
}

// Stored members sit in the archive unpacked, one byte per byte of content, which lets a test work
// out offsets by hand.
std::string StoredArchive(const std::vector<Member>& members)
{
    CTQRarWriter writer;
    for (const auto& m : members)
        writer.AddFile(m.name, ToBytes(m.content), CTQRarWriter::Method::Store);
    return ToString(writer.Finish());
}

// Offset of the first file header's fields in an archive the writer made.
constexpr std::size_t kFirstHeader = 7 + 13;

} // namespace

class RarTestData : public ::testing::TestWithParam<const char*> {};

// Every file the archive holds comes back byte for byte: stored, LZ, multimedia blocks, the
// 1.5 method, folders, comments, recovery records and owner blocks around the members.
TEST_P(RarTestData, EveryMemberMatchesTheExpectedContent)
{
    const std::string file = GetParam();
    const std::string archive = ReadTestData("rar/" + file);
    ASSERT_FALSE(archive.empty()) << file;
    const auto expected = ExpectedMembers(file);
    for (const auto& m : expected) {
        bool ok = false;
        const std::string content = Extract(archive, m.name, &ok);
        EXPECT_TRUE(ok) << file << ": " << m.name;
        // The comparison is done inside EXPECT_TRUE so that a mismatch names the member instead of
        // printing its whole, possibly binary, content.
        EXPECT_TRUE(content == m.content) << file << ": " << m.name << " differs";
    }
    // The loop above notices members that are missing or wrong. The count catches the reverse, an
    // entry in the archive with no expected file.
    std::size_t members = 0;
    for (const auto& e : Entries(archive))
        members += e.IsDirectory() ? 0 : 1;
    EXPECT_EQ(expected.size(), members) << file;
}

// Damaged copies never crash or read out of bounds (the sanitizer build runs this); whatever
// the reader still returns is the true content.
TEST_P(RarTestData, DamagedCopiesFailCleanly)
{
    const std::string file = GetParam();
    const std::string archive = ReadTestData("rar/" + file);
    ASSERT_FALSE(archive.empty());
    const auto expected = ExpectedMembers(file);
    auto check = [&](const std::string& damaged, const std::string& how) {
        for (const auto& m : expected) {
            bool ok = false;
            const std::string content = Extract(damaged, m.name, &ok);
            // Damage may lie outside a member's data, so success is allowed, but then the content
            // must be right. A failure must not hand out a partial result.
            if (ok) {
                EXPECT_TRUE(content == m.content) << file << " " << how << ": " << m.name;
            } else {
                EXPECT_TRUE(content.empty());
            }
        }
    };
    const std::size_t steps = 24;
    for (std::size_t i = 0; i < steps; ++i) {
        // Spreads the cuts over the archive and shifts each by one more byte, so they don't all
        // fall on even fractions. With 2400 bytes, step 5 cuts at 500 + 5 = 505, and step 0 leaves
        // nothing at all.
        const std::size_t cut = archive.size() * i / steps + i;
        if (cut < archive.size()) check(archive.substr(0, cut), "cut at " + std::to_string(cut));
    }
    for (std::size_t i = 0; i < 40; ++i) {
        std::string damaged = archive;
        // The first 20 rounds hit every third byte from 7 to 64, close behind the 7-byte marker
        // where the headers begin. The other 20 are spread evenly over the archive, starting with
        // byte 0 of the marker.
        const std::size_t at = (i < 20) ? 7 + i * 3 : (archive.size() * (i - 20)) / 20;
        if (at >= damaged.size()) continue;
        // The mask runs from 0x55 to 0x7C and is never 0, so the byte really changes each time.
        damaged[at] = static_cast<char>(damaged[at] ^ (0x55 + i));
        check(damaged, "byte " + std::to_string(at) + " flipped");
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, RarTestData, ::testing::ValuesIn(kArchives));

TEST(RarExtract, NamesIgnoreCaseAndTreatSeparatorsAndUnderscoreAlike)
{
    const std::string archive = StoredArchive({{"script.txt", "script"},
                                               {"data\\img_1.png", "image"},
                                               {"Folder\\Sub\\File.TXT", "deep"},
                                               {"a_b", "underscore"}});
    // Slash, backslash and underscore count as the same character, so "data_img/1.png" finds
    // "data\img_1.png". The full path is still needed: a bare file name, a folder or a name cut
    // short finds nothing.
    struct Case {
        const char* request;
        const char* content; // nullptr: not found
    } cases[] = {
        {"SCRIPT.TXT", "script"},
        {"script.txt", "script"},
        {"data/img_1.png", "image"},
        {"DATA\\IMG_1.PNG", "image"},
        {"data_img/1.png", "image"},
        {"folder/sub/file.txt", "deep"},
        {"a/b", "underscore"},
        {"a\\b", "underscore"},
        {"img_1.png", nullptr},
        {"script.tx", nullptr},
        {"", nullptr},
        {"data", nullptr},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const std::string content = Extract(archive, c.request, &ok);
        EXPECT_EQ(ok, c.content != nullptr) << c.request;
        if (c.content) {
            EXPECT_EQ(content, c.content) << c.request;
        }
    }
}

TEST(RarExtract, UnicodeNamesMatchInUtf8AndInTheirStoredForm)
{
    const std::string archive = ReadTestData("rar/sharpcompress_Rar2.rar");
    bool ok = false;
    EXPECT_FALSE(Extract(archive, "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.txt", &ok).empty()); // "тест.txt"
    EXPECT_TRUE(ok);
    // The stored form has one question mark for each of the four letters. They are compared as
    // plain characters, and the extension again ignores case.
    EXPECT_FALSE(Extract(archive, "????.TXT", &ok).empty());
    EXPECT_TRUE(ok);
}

TEST(RarExtract, LongNamesMatchInFullOrOnTheirFirst259Bytes)
{
    // The member's name is 301 bytes long. Its first 259 bytes alone are accepted as a request,
    // but one byte less is not, so this is no general prefix match.
    const std::string name(300, 'n');
    const std::string archive = StoredArchive({{name + "x", "long"}});
    bool ok = false;
    EXPECT_EQ(Extract(archive, name + "x", &ok), "long");
    EXPECT_EQ(Extract(archive, name.substr(0, 259), &ok), "long");
    EXPECT_EQ(Extract(archive, name.substr(0, 258), &ok), "");
    EXPECT_FALSE(ok);
}

TEST(RarExtract, EmptyMembersAndRepeatedRequests)
{
    CTQRarWriter writer;
    writer.AddDirectory("dir");
    writer.AddFile("dir\\empty.txt", {}, CTQRarWriter::Method::Compress);
    writer.AddFile("dir\\text.txt", ToBytes(TextSample(5000)), CTQRarWriter::Method::Compress);
    const std::string archive = ToString(writer.Finish());
    bool ok = false;
    // An empty member returns the same text as a failure, so only ok shows that it was found.
    EXPECT_EQ(Extract(archive, "dir/empty.txt", &ok), "");
    EXPECT_TRUE(ok);
    // A folder is not a member one can read.
    Extract(archive, "dir", &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Extract(archive, "dir/text.txt"), TextSample(5000));
    // The same request again must give the same bytes: one extraction may leave nothing behind
    // that changes the next.
    EXPECT_EQ(Extract(archive, "dir/text.txt"), TextSample(5000));
}

TEST(RarExtract, DataThatIsNoArchiveYieldsNothing)
{
    const std::string real = StoredArchive({{"a.txt", "a"}});
    // The marker is built with an explicit length of 7 because it ends in a zero byte, which would
    // otherwise end the string early. The last two entries shift a valid archive by two bytes and
    // cut it one byte before its first file header at offset 20.
    for (const std::string& data : {std::string(), std::string("Rar!"), std::string("Rar!\x1a\x07\x00", 7),
                                    std::string(100, '\0'), "xx" + real, real.substr(0, 19)}) {
        bool ok = true;
        Extract(data, "a.txt", &ok);
        EXPECT_FALSE(ok) << data.size();
    }
    // The vector starts with old content to show that a failed call empties it.
    std::vector<char> out(3, 'x');
    EXPECT_FALSE(Tolvark::IO::TQRarExtract("a.txt", nullptr, 10, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(
        Tolvark::IO::TQRarExtract(nullptr, real.data(), static_cast<std::uint32_t>(real.size()), out));
}

// Sub-blocks (here an old-style owner block) between members are skipped, not taken for the
// archive's end.
TEST(RarExtract, BlocksBetweenMembersAreSkipped)
{
    std::string archive = StoredArchive({{"first.txt", "1"}, {"second.txt", "2"}});
    // Skips the first member: 20 bytes before its header, 32 for the header's fixed part, 9 for
    // the name "first.txt" and 1 for its content, which gives offset 62.
    const std::size_t second = kFirstHeader + 32 + 9 + 1;
    const char raw[] = {0, 0, 0x77, 0x00, char(0x80), 0x0b, 0x00, 0x04, 0x00, 0x00, 0x00, 'a', 'b', 'c', 'd'};
    // The length is passed along because the block contains zero bytes.
    const std::string sub(raw, sizeof raw);
    archive.insert(second, sub);
    EXPECT_EQ(Extract(archive, "second.txt"), "2");
}

TEST(RarExtract, LyingHeadersAreRefused)
{
    CTQRarWriter writer;
    writer.AddFile("packed.txt", ToBytes(TextSample(20000)), CTQRarWriter::Method::Compress);
    const std::string good = ToString(writer.Finish());
    // Writes a value into the first file header, lowest byte first: 20001 at offset 11 puts 0x21,
    // 0x4E, 0 and 0 at bytes 31 to 34. The header's own checksum is left as it was, and since the
    // last check below still extracts, that alone doesn't cause a refusal.
    auto patched = [&](std::size_t offset, std::uint32_t value, int bytes) {
        std::string s = good;
        for (int i = 0; i < bytes; ++i)
            s[kFirstHeader + offset + i] = static_cast<char>(value >> (8 * i));
        return s;
    };
    // The sizes just above and below the true 20000 matter most: the data unpacks normally there,
    // so the reader has to notice that the count is off by one.
    struct Case {
        const char* what;
        std::string archive;
    } cases[] = {
        {"huge unpacked size", patched(11, 0xFFFFFFF0u, 4)},
        {"unpacked size a little larger", patched(11, 20001, 4)},
        {"unpacked size smaller", patched(11, 19999, 4)},
        {"encrypted", patched(3, 0x8004, 2)},
        {"version 29", patched(24, 29, 1)},
        {"unknown method", patched(25, 0x36, 1)},
        {"wrong CRC", patched(16, 0x12345678u, 4)},
        {"header size below the fixed part", patched(5, 20, 2)},
    };
    for (const auto& c : cases) {
        // Starts as true so that Extract has to report the failure itself.
        bool ok = true;
        const std::string content = Extract(c.archive, "packed.txt", &ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(content.empty()) << c.what;
    }
    // The unpatched archive must extract, or the refusals above would prove nothing.
    EXPECT_EQ(Extract(good, "packed.txt"), TextSample(20000));
    // A packed size reaching past the end still reads the data that is there, checked by CRC.
    EXPECT_EQ(Extract(patched(7, 0x7FFFFFFFu, 4), "packed.txt"), TextSample(20000));
}

// The archive stream serves members through the reader: a found member reads back whole, a
// missing one leaves an open, empty stream.
TEST(RarExtract, ArchiveStreamServesMembers)
{
    CTQRarWriter writer(true);
    writer.AddFile("script.txt", ToBytes(TextSample(9000)), CTQRarWriter::Method::Compress);
    writer.AddFile("img\\a.bin", ToBytes(RandomSample(3000, 1)), CTQRarWriter::Method::Compress);
    const std::string archive = ToString(writer.Finish());
    // The stream is given a pointer into the archive string, which is declared first and so
    // outlives it.
    Tolvark::IO::CTQIRARStream<char> stream(archive.data(), static_cast<std::uint32_t>(archive.size()));

    stream.Open("IMG/A.BIN");
    ASSERT_EQ(stream.GetLength(), 3000);
    std::string read(3000, '\0');
    EXPECT_EQ(stream.Read(read.data(), 3000), 3000);
    // The sample depends on its arguments alone, so the same call gives the bytes that were
    // packed.
    EXPECT_EQ(read, RandomSample(3000, 1));

    // The stream is used again without a Close. Nothing of the member read before may show
    // through, so both the length and the read must give 0.
    stream.Open("missing.txt");
    EXPECT_EQ(stream.GetLength(), 0);
    char c;
    EXPECT_EQ(stream.Read(&c, 1), 0);
}
