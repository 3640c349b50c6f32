// Extraction speed in MB/s of output: a large text member our packer compresses (LZ-heavy),
// and members of real archives (multimedia blocks, the 1.5 method).
#include "CTQRarWriter.h"
#include "IO/TQRarExtract.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty string, which Extract turns into a skipped
// benchmark instead of a crash or a false figure.
std::string ReadTestArchive(const std::string& name)
{
    const auto path = std::filesystem::path(PALLOMIR_SOURCE_DIR) / "tests/data/rar" / name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string PackedText()
{
    static const char* const kWords[] = {"demo ",  "overlay ", "frame ",   "music ", "scene ", "particle ",
                                         "glare ", "camera\n", "texture ", "time ",  "blur ",  "key "};
    // The fixed seed and the plain modulo, in place of a library distribution, give the same text
    // on every platform, so results stay comparable.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> text;
    // The size is tested before each word, so the text ends at 8 MiB or up to 9 bytes beyond: the
    // longest word has 9 characters and a digit may follow it.
    while (text.size() < (8u << 20)) {
        const std::string w = kWords[rng() % 12];
        text.insert(text.end(), w.begin(), w.end());
        if (rng() % 7 == 0) text.push_back(static_cast<std::uint8_t>('0' + rng() % 10));
    }
    Tolvark::Tools::CTQRarWriter writer;
    writer.AddFile("big.txt", text, Tolvark::Tools::CTQRarWriter::Method::Compress);
    const auto archive = writer.Finish();
    return std::string(archive.begin(), archive.end());
}

void Extract(benchmark::State& state, const std::string& archive, const char* name)
{
    std::vector<char> out;
    // One untimed extraction proves that the member is there and gives out its size, which the
    // byte count after the loop relies on.
    if (archive.empty() ||
        !Tolvark::IO::TQRarExtract(name, archive.data(), std::uint32_t(archive.size()), out)) {
        state.SkipWithError("archive or member missing");
        return;
    }
    for (auto _ : state) {
        Tolvark::IO::TQRarExtract(name, archive.data(), std::uint32_t(archive.size()), out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the unpacked bytes, not the archive's, so the speed is that of the output.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(out.size()));
}

void BM_LzText(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and packing the text should happen once.
    static const std::string archive = PackedText();
    Extract(state, archive, "big.txt");
}

void BM_AudioWave(benchmark::State& state)
{
    static const std::string archive = ReadTestArchive("junrar_audio-text-unpack20.rar");
    Extract(state, archive, "BoatModernEnglish.wav");
}

void BM_LzWave(benchmark::State& state)
{
    static const std::string archive = ReadTestArchive("junrar_regular-unpack20.rar");
    Extract(state, archive, "BoatModernEnglish.wav");
}

void BM_Method15Wave(benchmark::State& state)
{
    static const std::string archive = ReadTestArchive("junrar_regular-unpack15-dos.rar");
    // The member is looked up by its short DOS name, which is how this archive stores it.
    Extract(state, archive, "BOATMO~1.WAV");
}

} // namespace

BENCHMARK(BM_LzText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LzWave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Method15Wave)->Unit(benchmark::kMicrosecond);
