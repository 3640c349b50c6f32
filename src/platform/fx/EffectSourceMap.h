#pragma once
// Where each line of preprocessed effect text came from. Includes, macros and removed
// directives make the text that the reader and the compiler see differ from the files an
// author wrote; every message names the author's file and line through this map.
#include <string>
#include <vector>

namespace pallomir::fx {

class EffectSourceMap {
public:
    struct Place {
        unsigned file = 0; // index into Files()
        unsigned line = 1;
    };

    // Files are numbered in the order they are first seen; file 0 is the effect itself. An
    // empty name stands for an effect given as text without a file name.
    unsigned AddFile(const std::string& name);
    void AddLine(unsigned file, unsigned line) { m_lines.push_back({file, line}); }

    const std::vector<std::string>& Files() const { return m_files; }
    unsigned LineCount() const { return static_cast<unsigned>(m_lines.size()); }
    // The origin of line `line` (1-based) of the preprocessed text; lines beyond the end
    // (code the effect layer appends) belong to the last line.
    Place At(unsigned line) const;
    // "name:line", or "line N" for the unnamed effect text.
    std::string Where(unsigned line) const;
    // Replaces every "<sourceName>:<N>:" in compiler messages with the place of line N.
    std::string Translate(const std::string& messages, const std::string& sourceName) const;

private:
    std::vector<std::string> m_files;
    std::vector<Place> m_lines;
};

} // namespace pallomir::fx
