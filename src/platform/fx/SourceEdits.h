#pragma once
// Replacements in source text that keep every line where it was: a replacement takes the
// place of its span with the same number of line breaks (those of the replacement go, those
// of the span are put back after it), so compiler messages about the text after an edit
// still name the right line.
#include <cstddef>
#include <string>
#include <vector>

namespace pallomir::fx {

class SourceEdits {
public:
    void Replace(size_t begin, size_t end, std::string text)
    {
        m_edits.push_back({begin, end, std::move(text)});
    }
    void Insert(size_t at, std::string text) { Replace(at, at, std::move(text)); }
    bool Empty() const { return m_edits.empty(); }
    // The edited text. Edits that overlap an earlier one (by position) are dropped.
    std::string Apply(const std::string& source) const;

private:
    struct Edit {
        size_t begin;
        size_t end;
        std::string text;
    };
    std::vector<Edit> m_edits;
};

} // namespace pallomir::fx
