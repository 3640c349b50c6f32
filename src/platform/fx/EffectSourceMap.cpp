/*
 * Keeps one origin per line of preprocessed text and uses the list to turn line numbers into a
 * file and line. Files go in first, since AddLine stores the index that AddFile returns; places
 * then follow in output order, because At finds them purely by position. Translate rewrites
 * compiler messages through Where, which asks At.
 */
#include "platform/fx/EffectSourceMap.h"

#include <algorithm>
#include <cctype>

namespace pallomir::fx {

unsigned EffectSourceMap::AddFile(const std::string& name)
{
    const auto found = std::find(m_files.begin(), m_files.end(), name);
    if (found != m_files.end()) return static_cast<unsigned>(found - m_files.begin());
    m_files.push_back(name);
    return static_cast<unsigned>(m_files.size() - 1);
}

EffectSourceMap::Place EffectSourceMap::At(unsigned line) const
{
    if (m_lines.empty()) return {0, line};
    if (line == 0) return m_lines.front();
    return line <= m_lines.size() ? m_lines[line - 1] : m_lines.back();
}

std::string EffectSourceMap::Where(unsigned line) const
{
    const Place place = At(line);
    const std::string& name = place.file < m_files.size() ? m_files[place.file] : std::string();
    if (name.empty()) return "line " + std::to_string(place.line);
    return name + ":" + std::to_string(place.line);
}

std::string EffectSourceMap::Translate(const std::string& messages, const std::string& sourceName) const
{
    const std::string marker = sourceName + ":";
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t found = messages.find(marker, at);
        if (found == std::string::npos) break;
        size_t digits = found + marker.size();
        size_t end = digits;
        while (end < messages.size() && std::isdigit(static_cast<unsigned char>(messages[end])))
            ++end;
        out.append(messages, at, found - at);
        // A marker without digits and a closing colon is copied as it stands, and the search goes
        // on behind it.
        if (end == digits || end >= messages.size() || messages[end] != ':') {
            out.append(marker);
            at = digits;
            continue;
        }
        // Nine digits at most keep the number below 2^32, so stoul cannot overflow; the colon
        // behind them stays for the next copy.
        out += Where(
            static_cast<unsigned>(std::stoul(messages.substr(digits, std::min<size_t>(end - digits, 9)))));
        at = end;
    }
    out.append(messages, at, std::string::npos);
    return out;
}

} // namespace pallomir::fx
