#include "IO/TQRarExtract.h"

#include "IO/rar/CTQRarExtractor.h"
#include "IO/rar/TQRarNames.h"

#include <string>

namespace Tolvark::IO {

bool TQRarExtract(const char* name, const void* archive, std::uint32_t size, std::vector<char>& out)
{
    out.clear();
    if (!name || !archive) return false;
    Rar::CTQRarExtractor extractor;
    if (!extractor.Open(archive, size)) return false;

    const std::string wanted = Rar::TQRarNormalizeName(name);
    const bool solid = extractor.IsSolid();
    bool found = false;
    using Want = Rar::CTQRarExtractor::Want;
    // In a solid archive every member before the wanted one is decoded too: they fill the
    // window the wanted one refers back to.
    extractor.Walk(
        [&](const Rar::CTQRarEntry& entry) {
            if (Rar::TQRarNameMatches(wanted, entry) && !entry.IsDirectory()) return Want::Keep;
            return solid ? Want::Decode : Want::Skip;
        },
        [&](const Rar::CTQRarEntry&, std::vector<char>& content, bool ok) {
            found = ok;
            if (ok) out.swap(content);
            return false;
        });
    return found;
}

} // namespace Tolvark::IO
