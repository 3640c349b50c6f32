#include "IO/TQRarExtract.h"
#include "IO/rar/CTQRarExtractor.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using Tolvark::IO::TQRarExtract;
namespace fs = std::filesystem;
namespace Rar = Tolvark::IO::Rar;

namespace {

// The shared data folder lies beside the checkout; resolve it from the source folder so the
// test does not depend on the directory it runs in.
fs::path TestData(const std::string& relative)
{
    const fs::path viaHelper = pallomir::test::SharedTestData(relative);
    if (viaHelper.is_absolute() && fs::exists(viaHelper)) return viaHelper;
    return fs::path(PALLOMIR_SOURCE_DIR) / "../shared/testdata" / relative;
}

std::string Extract(const std::string& archive, const char* name, bool* ok = nullptr)
{
    std::vector<char> out;
    const bool found = TQRarExtract(name, archive.data(), static_cast<std::uint32_t>(archive.size()), out);
    if (ok) *ok = found;
    return std::string(out.begin(), out.end());
}

std::string Archive(const std::string& file)
{
    const std::string data = pallomir::test::ReadFile(TestData("rar/" + file));
    EXPECT_FALSE(data.empty()) << file;
    return data;
}

std::vector<Rar::CTQRarEntry> Entries(const std::string& archive)
{
    std::vector<Rar::CTQRarEntry> entries;
    Rar::CTQRarExtractor extractor;
    if (!extractor.Open(archive.data(), static_cast<std::uint32_t>(archive.size()))) return entries;
    extractor.Walk(
        [&](const Rar::CTQRarEntry& e) {
            entries.push_back(e);
            return Rar::CTQRarExtractor::Want::Skip;
        },
        [](const Rar::CTQRarEntry&, std::vector<char>&, bool) { return true; });
    return entries;
}

const char* const kArchives[] = {
    "junrar_audio-text-unpack20.rar",   "junrar_regular-unpack15-dos.rar", "junrar_regular-unpack20.rar",
    "rar250_AUTOREJ.RAR",               "rar250_protect_head_rr1.rar",     "rarfile_rar2-unix-owner.rar",
    "rarfile_rar202-comment-nopsw.rar", "sharpcompress_Rar15.rar",         "sharpcompress_Rar2.rar",
    "wrar154_readme_store_solid.rar",
};

} // namespace

class RarTestData : public ::testing::TestWithParam<const char*> {};

// Every file the archive holds comes back byte for byte, asked for by the path the expected
// folder stores it under (slashes where the archive has backslashes).
TEST_P(RarTestData, EveryMemberMatchesTheExpectedContent)
{
    const std::string file = GetParam();
    const std::string archive = Archive(file);
    const fs::path expected = TestData("rar/expected/" + fs::path(file).stem().string());
    ASSERT_TRUE(fs::is_directory(expected)) << expected;

    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(expected)) {
        if (!item.is_regular_file()) continue;
        ++files;
        const std::string name = fs::relative(item.path(), expected).generic_string();
        bool ok = false;
        const std::string content = Extract(archive, name.c_str(), &ok);
        EXPECT_TRUE(ok) << file << ": " << name;
        EXPECT_TRUE(content == pallomir::test::ReadFile(item.path())) << file << ": " << name << " differs";
    }
    std::size_t members = 0;
    for (const auto& e : Entries(archive)) members += e.IsDirectory() ? 0 : 1;
    EXPECT_EQ(files, members) << file;
}

INSTANTIATE_TEST_SUITE_P(Archives, RarTestData, ::testing::ValuesIn(kArchives));
