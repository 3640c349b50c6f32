/*
 * Turns case files into the bytes to send and the bytes to expect. The loader fills one record per
 * case; CaseInput and CaseExpected then frame their tokens through the same EncodeToken, and when
 * the probe is on both append a matching stack examination. A runner prepares the plug-in
 * directory and data files first, since both change the working folder, and passes what arrived
 * through WithoutSetupReply before comparing, because the expected bytes leave out the plug-in
 * listing.
 */
#include "conformance/TQConformance.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace pallomir::test {

namespace {

std::string Unescape(std::string text)
{
    // Four characters shrink to two, so the search resumes at + 2, just behind the inserted CR LF.
    for (std::size_t at = text.find("\\r\\n"); at != std::string::npos; at = text.find("\\r\\n", at + 2))
        text.replace(at, 4, "\r\n");
    return text;
}

ConformanceToken ParseToken(const std::string& rest)
{
    ConformanceToken token;
    std::size_t i = 0;
    while (i < rest.size() && rest[i] != ' ')
        ++i;
    // Only the first space separates, so "3 a b" gives type 3 and text "a b". With no space the
    // text is empty, and a type that is not a number makes stoi throw.
    token.type = std::stoi(rest.substr(0, i));
    token.text = i < rest.size() ? Unescape(rest.substr(i + 1)) : std::string();
    return token;
}

std::vector<std::string> SplitStack(const std::string& rest)
{
    std::vector<std::string> items;
    std::stringstream in(rest);
    for (std::string item; std::getline(in, item, '|');) {
        // Spaces around an item are trimmed and those inside it kept. A blank item between two
        // bars becomes an empty string, which still counts as a stack element.
        const auto first = item.find_first_not_of(' ');
        const auto last = item.find_last_not_of(' ');
        items.push_back(first == std::string::npos ? std::string() : item.substr(first, last - first + 1));
    }
    return items;
}

const ConformanceToken kLoadPlugins{1, "loadplugins"};

std::vector<ConformanceToken> ProbeTokens(const ConformanceCase& c)
{
    std::vector<ConformanceToken> tokens{{3, "__global__"}, {3, "$global"}, {1, "selectentity"}};
    // One request more than there are elements: a stack of two gets three, and the third meets the
    // empty stack. ProbeReplies has to stay in step with this count.
    for (std::size_t i = 0; i <= c.stack.size(); ++i)
        tokens.push_back({1, "gvs"});
    return tokens;
}

// Selecting "$global" and asking for the range of every element reads the stack from
// the top: each unknown name is reported and popped, and the empty stack says so.
std::vector<ConformanceToken> ProbeReplies(const ConformanceCase& c)
{
    std::vector<ConformanceToken> replies{{3, "OK"}, {3, "OK"}, {1, "OK"}};
    // Backwards, because the case lists the stack bottom first: for "a | b" the reply about b
    // comes before the one about a.
    for (auto it = c.stack.rbegin(); it != c.stack.rend(); ++it)
        replies.push_back(
            {1, "CTQParamBlock::GetByName failed: Could not find object with name '" + *it + "'!"});
    replies.push_back({1, "Error getting valueset: not enough arguments!"});
    return replies;
}

} // namespace

std::vector<ConformanceCase> LoadConformanceCases(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<ConformanceCase> cases;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is opened in binary mode, so a CR LF ending leaves its CR on the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("=== ", 0) == 0) {
            // The lines that follow apply to this case until the next "=== " line; its file and
            // line number let a failing test point back here.
            cases.push_back({});
            cases.back().name = line.substr(4);
            cases.back().file = fs::path(path).filename().string();
            cases.back().line = number;
            continue;
        }
        if (cases.empty()) throw std::runtime_error(path + ": a line before the first case");
        ConformanceCase& c = cases.back();
        // Loading needs the plug-in file to be there, so this line sets both flags, while "plugins
        // present" sets only the second.
        if (line == "setup plugins")
            c.plugins = c.pluginPresent = true;
        else if (line == "plugins present")
            c.pluginPresent = true;
        else if (line == "noprobe")
            c.probe = false;
        else if (line.rfind("data ", 0) == 0)
            c.dataFiles.push_back(line.substr(5));
        else if (line.rfind("> ", 0) == 0)
            c.sent.push_back(ParseToken(line.substr(2)));
        else if (line.rfind("< ", 0) == 0)
            c.expected.push_back(ParseToken(line.substr(2)));
        else if (line.rfind("stack ", 0) == 0)
            c.stack = SplitStack(line.substr(6));
        else
            throw std::runtime_error(path + ":" + std::to_string(number) + ": cannot read '" + line + "'");
    }
    return cases;
}

std::vector<std::string> ConformanceCaseFiles()
{
    std::vector<std::string> files;
    for (const auto& entry :
         fs::directory_iterator(std::string(PALLOMIR_SOURCE_DIR) + "/tests/conformance/cases"))
        if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
    // A directory iterator promises no order, so the names are sorted to make runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string EncodeToken(const ConformanceToken& token)
{
    const std::string type = std::to_string(token.type);
    const std::size_t fields = token.text.size() + type.size();
    // The size counts its own digits too.
    std::size_t size = fields + 1;
    // The size covers the digits of the size, the type and the text, but not the semicolons. Type
    // 1 with "OK" has 3 characters plus one digit: "4;1;OK;". With 9 characters, 10 does not fit
    // because it has two digits itself, so the loop goes on to 11.
    while (std::to_string(size).size() + fields != size)
        ++size;
    return std::to_string(size) + ";" + type + ";" + token.text + ";";
}

std::string CaseInput(const ConformanceCase& c)
{
    std::string bytes;
    // The plug-ins are loaded before the case's own tokens, so that its replies follow the listing
    // and can be cut off from it.
    if (c.plugins) bytes += EncodeToken(kLoadPlugins);
    for (const auto& token : c.sent)
        bytes += EncodeToken(token);
    if (c.probe)
        for (const auto& token : ProbeTokens(c))
            bytes += EncodeToken(token);
    return bytes;
}

std::string CaseExpected(const ConformanceCase& c)
{
    std::string bytes;
    for (const auto& token : c.expected)
        bytes += EncodeToken(token);
    if (c.probe)
        for (const auto& token : ProbeReplies(c))
            bytes += EncodeToken(token);
    return bytes;
}

std::string WithoutSetupReply(const ConformanceCase& c, const std::string& replies)
{
    if (!c.plugins) return replies;
    // The listing's last "(EnumEnd)" is the only one the command's own "OK" follows.
    const std::string end = EncodeToken({5, "(EnumEnd)"}) + EncodeToken({1, "OK"});
    // The first match ends the set-up reply; a later listing by the case itself stays in the
    // result.
    const std::size_t at = replies.find(end);
    // If the end never arrived, the marker in front makes the comparison fail visibly. The network
    // runner looks for this same marker to know that it must keep reading.
    return at == std::string::npos ? "<no set-up reply> " + replies : replies.substr(at + end.size());
}

void PrepareDataFiles(const ConformanceCase& c)
{
    // The name may contain folders, but the copy lands directly in the working folder under its
    // last part.
    for (const std::string& name : c.dataFiles)
        fs::copy_file(fs::path(PALLOMIR_SOURCE_DIR) / "tests/data" / name, fs::path(name).filename(),
                      fs::copy_options::overwrite_existing);
}

void PreparePluginDirectory(bool withPlugin)
{
    // Whatever the case before left there is removed, so one case's plug-in cannot show up in the
    // next.
    fs::remove_all("Plugins");
    fs::create_directories("Plugins");
    if (withPlugin)
        fs::copy_file(PALLOMIR_EXAMPLE_PLUGIN, "Plugins/ExamplePlugin.so",
                      fs::copy_options::overwrite_existing);
}

} // namespace pallomir::test
