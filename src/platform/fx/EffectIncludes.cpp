/*
 * Copies source text to one shared output string line by line, and at each include line puts the
 * named file's own expansion instead, by recursion. The first failure stops everything, with the
 * text gathered so far left in the output.
 */
#include "platform/fx/EffectIncludes.h"

#include <regex>

namespace pallomir::fx {
namespace {

constexpr int kMaxDepth = 16;

bool Expand(const std::string& source, const EffectIncludeOpener& open, int depth, std::string& out,
            std::string& error)
{
    static const std::regex include(R"(^[ \t]*#[ \t]*include[ \t]*["<]([^">]+)[">].*$)");
    size_t begin = 0;
    unsigned line = 1;
    while (begin <= source.size()) {
        const size_t end = source.find('\n', begin);
        const std::string text =
            source.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        std::smatch match;
        // The plain search spares most lines the slower regex match.
        if (text.find("include") != std::string::npos && std::regex_match(text, match, include)) {
            const std::string name = match[1];
            std::string bytes;
            // The outermost source has depth 0, so files at depths 1 to 16 are read, and an
            // include inside one at depth 16 fails.
            if (depth >= kMaxDepth) {
                error = "line " + std::to_string(line) + ": includes nest too deep at \"" + name + "\"";
                return false;
            }
            if (!open || !open(name, bytes)) {
                error = "line " + std::to_string(line) + ": cannot open include file \"" + name + "\"";
                return false;
            }
            if (!Expand(bytes, open, depth + 1, out, error)) return false;
            // A file without a final newline would otherwise run into the includer's next line.
            if (!out.empty() && out.back() != '\n') out += '\n';
        } else {
            out += text;
            if (end != std::string::npos) out += '\n';
        }
        if (end == std::string::npos) break;
        begin = end + 1;
        ++line;
    }
    return true;
}

} // namespace

bool ExpandEffectIncludes(const std::string& source, const EffectIncludeOpener& open, std::string& expanded,
                          std::string& error)
{
    expanded.clear();
    return Expand(source, open, 0, expanded, error);
}

} // namespace pallomir::fx
