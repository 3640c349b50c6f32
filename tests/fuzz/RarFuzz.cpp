// FUZZ_LIBS: pallomir_io pallomir_data
// FUZZ_SEEDS: rar/*.rar rar/*.RAR
//
// Feeds arbitrary bytes to the archive reader as an archive: every member is decoded (which
// also walks solid chains) and the first few are asked for by name as the player does.
#include "IO/TQRarExtract.h"
#include "IO/rar/CTQRarExtractor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    const auto size32 = static_cast<std::uint32_t>(size);
    namespace Rar = Tolvark::IO::Rar;

    std::vector<std::string> names;
    Rar::CTQRarExtractor extractor;
    if (extractor.Open(data, size32)) {
        extractor.Walk(
            [&](const Rar::CTQRarEntry& e) {
                if (names.size() < 4) names.push_back(e.name);
                return Rar::CTQRarExtractor::Want::Keep;
            },
            [](const Rar::CTQRarEntry& e, std::vector<char>& content, bool ok) {
                // A member reported whole has exactly its declared size.
                if (ok && content.size() != e.unpackedSize) __builtin_trap();
                return true;
            });
    }
    names.push_back("script.txt");
    std::vector<char> out;
    for (const auto& name : names)
        Tolvark::IO::TQRarExtract(name.c_str(), data, size32, out);
    return 0;
}
