/*
 * Builds repeatable sample contents for the pack tests and reads archives back through the
 * engine's reader. The generators use fixed or given seeds, so a test can call one again for the
 * expected bytes instead of keeping them. The archive helpers take the whole archive in memory and
 * pass its size on as 32 bits, so it must stay under 4 GiB.
 */
#include "RarTestSupport.h"

#include "IO/TQRarExtract.h"
#include "IO/rar/CTQRarExtractor.h"
#include "support/TempDir.h"

#include <cmath>
#include <random>

namespace pallomir::test::rar {

namespace fs = std::filesystem;
using Tolvark::IO::Rar::CTQRarEntry;
using Tolvark::IO::Rar::CTQRarExtractor;

fs::path TestData(const std::string& relative)
{
    return TestDataPath(relative);
}

std::string ReadTestData(const std::string& relative)
{
    return ReadFile(TestData(relative));
}

std::string Extract(const std::string& archive, const std::string& name, bool* ok)
{
    std::vector<char> out;
    const bool found = Tolvark::IO::TQRarExtract(name.c_str(), archive.data(),
                                                 static_cast<std::uint32_t>(archive.size()), out);
    if (ok) *ok = found;
    return std::string(out.begin(), out.end());
}

std::vector<CTQRarEntry> Entries(const std::string& archive)
{
    std::vector<CTQRarEntry> entries;
    CTQRarExtractor extractor;
    // An archive that cannot be opened gives the same empty list as one without entries.
    if (!extractor.Open(archive.data(), static_cast<std::uint32_t>(archive.size()))) return entries;
    extractor.Walk(
        [&](const CTQRarEntry& e) {
            entries.push_back(e);
            return CTQRarExtractor::Want::Skip;
        },
        [](const CTQRarEntry&, std::vector<char>&, bool) { return true; });
    return entries;
}

std::string ToString(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> ToBytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The seed is fixed, so a shorter sample is a prefix of a longer one. The last word may be cut
// off.
std::string TextSample(std::size_t size)
{
    static const char* const kWords[] = {"demo ",     "overlay ", "frame ",   "music ", "scene ",
                                         "particle ", "glare ",   "camera\n", "time ",  "12;3;angry.jpg;\n"};
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < size)
        s += kWords[rng() % 10];
    s.resize(size);
    return s;
}

std::string RandomSample(std::size_t size, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

std::string WaveSample(std::size_t frames)
{
    std::string s = "RIFF....WAVEfmt ";
    // The explicit length is needed: the literal holds zero bytes, and without it append would
    // stop at the first one.
    s.append("\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0", 20);
    s += "data";
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames * 4);
    // 8000 frames make 32000 bytes, or 0x7D00, written lowest byte first as 00 7D 00 00.
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(bytes >> (8 * i));
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / 44100.0;
        const int left =
            static_cast<int>(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 97 * t));
        const int right = static_cast<int>(7000 * std::sin(2 * M_PI * 660 * t + 0.3));
        for (int v : {left, right}) {
            s += static_cast<char>(v & 0xFF);
            s += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return s;
}

// Each round adds 700 + 9000 + 300 = 10000 bytes, so 400000 take 40 rounds. The block's first 300
// bytes recur 9000 bytes later, and the whole block 10000 bytes later in the next round.
std::string RunsSample(std::size_t size)
{
    const std::string block = RandomSample(9000, 11);
    std::string s;
    while (s.size() < size) {
        s += std::string(700, 'x');
        s += block;
        s += block.substr(0, 300);
    }
    s.resize(size);
    return s;
}

} // namespace pallomir::test::rar
