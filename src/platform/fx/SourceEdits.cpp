/*
 * Copies the source in one pass and puts in the edits in order of position, their offsets counted
 * in the unedited source.
 */
#include "platform/fx/SourceEdits.h"

#include <algorithm>

namespace pallomir::fx {

std::string SourceEdits::Apply(const std::string& source) const
{
    std::vector<Edit> edits = m_edits;
    // Stable, so inserts at one position keep the order they were added in. An insert at the start
    // of a replaced span survives only if it was added first.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    out.reserve(source.size());
    size_t at = 0;
    for (const Edit& edit : edits) {
        if (edit.begin < at || edit.end < edit.begin || edit.end > source.size()) continue;
        out.append(source, at, edit.begin - at);
        std::string text = edit.text;
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        out += text;
        // Replacing a span with two line breaks by x gives x and then two line breaks.
        out.append(
            static_cast<size_t>(std::count(source.begin() + static_cast<std::ptrdiff_t>(edit.begin),
                                           source.begin() + static_cast<std::ptrdiff_t>(edit.end), '\n')),
            '\n');
        at = edit.end;
    }
    out.append(source, at, std::string::npos);
    return out;
}

} // namespace pallomir::fx
