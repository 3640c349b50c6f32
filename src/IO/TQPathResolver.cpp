/*
 * Maps a file name to an existing path by trying cheap exact checks first and walking the
 * directories only when those fail. The walk builds the result one component at a time, so
 * Data\Map.txt can resolve to data/map.TXT.
 */
#include "IO/TQPathResolver.h"

#include "Data/CTQString.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Tolvark::IO {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p)
{
    // With an error code, a failed check counts as "not there" instead of throwing.
    std::error_code ec;
    return fs::exists(p, ec);
}

// The entry of dir whose name equals part without regard to letter case (first by name).
bool FindEntry(const fs::path& dir, const std::string& part, fs::path& found)
{
    std::error_code ec;
    std::vector<std::string> matches;
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (Data::CTQString::Compare(name.c_str(), part.c_str()) == 0) matches.push_back(name);
    }
    if (matches.empty()) return false;
    // Directory order is unspecified; sorting makes the choice repeatable, with "DATA" before
    // "Data" before "data".
    std::sort(matches.begin(), matches.end());
    found = dir / matches.front();
    return true;
}

} // namespace

std::string TQResolvePath(const std::string& name)
{
    if (name.empty() || Exists(name)) return name;
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (Exists(slashed)) return slashed;

    const fs::path wanted(slashed);
    fs::path current = wanted.has_root_directory() ? wanted.root_path() : fs::path();
    for (const auto& part : wanted.relative_path()) {
        const std::string text = part.string();
        // These parts are kept as they are, since a directory listing never contains them.
        if (text.empty() || text == "." || text == "..") {
            current /= part;
            continue;
        }
        fs::path next = current / part;
        // An exact match wins; FindEntry runs only without one and then replaces next.
        if (!Exists(next) && !FindEntry(current, text, next)) return slashed;
        current = next;
    }
    return current.string();
}

} // namespace Tolvark::IO
