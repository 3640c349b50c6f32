// pallomir-fxc: checks an effect file the way an author checks it before putting it into a
// demo. It reads the file as the player does (preprocessor, includes, the mends of old HLSL),
// compiles every pass and texture function, lists techniques, passes and parameters, prints
// every problem with its file and line, and exits with 1 when there is any.
#include "EffectReport.h"

#include "platform/fx/CompileCache.h"
#include "platform/fx/CompiledEffect.h"
#include "platform/fx/IsolatedHlslCompiler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

const char* const kUsage =
    "usage: pallomir-fxc [--glsl] [--json] [-I DIR]... [-D NAME[=VALUE]]... [--no-cache] FILE.fx\n"
    "  --glsl      print the generated programs\n"
    "  --json      print the report as JSON\n"
    "  -I DIR      look for included files in DIR too (after the file's own folder)\n"
    "  -D NAME=V   define a macro before the file is read\n"
    "  --no-cache  keep no compiled programs on disk\n"
    "Exit code: 0 without problems, 1 with problems, 2 when the file cannot be read.\n";

// Replaces bytes with the file's content, or returns false and leaves them alone when the file
// does not open. Binary mode keeps line ends as they are.
bool ReadFile(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream contents;
    // An empty file sets the fail bit of contents here, but str() still gives an empty text and
    // the read counts as a success.
    contents << file.rdbuf();
    bytes = contents.str();
    return true;
}

// The defaults apply when no switch is given. An empty file name means that none has been seen
// yet.
struct Options {
    bool glsl = false;
    bool json = false;
    bool cache = true;
    std::vector<std::filesystem::path> includeDirectories;
    std::vector<pallomir::fx::EffectMacro> macros;
    std::string file;
};

// Accepts switches before or after the single file name. On false the options may be partly filled
// and should not be used.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // True for a value attached to its switch, as in "-Ifolder"; a bare "-I" takes the next
        // argument instead.
        const bool joined =
            argument.size() > 2 && (argument.rfind("-I", 0) == 0 || argument.rfind("-D", 0) == 0);
        if (argument == "--glsl") {
            options.glsl = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--no-cache") {
            options.cache = false;
        } else if (argument == "-I" || argument == "-D" || joined) {
            // The next argument is taken whatever it looks like, so "-I --json" names a folder
            // "--json". A missing value becomes empty and is refused.
            const std::string value = joined ? argument.substr(2) : (i + 1 < argc ? argv[++i] : "");
            if (value.empty()) return false;
            if (argument[1] == 'I') {
                options.includeDirectories.emplace_back(value);
            } else {
                const size_t equals = value.find('=');
                // The split is at the first equals sign: "A=B=C" defines A as "B=C", and "A" alone
                // gets an empty value.
                options.macros.push_back({value.substr(0, equals), equals == std::string::npos
                                                                       ? std::string()
                                                                       : value.substr(equals + 1)});
            }
        } else if (argument == "-h" || argument == "--help" || !options.file.empty() ||
                   argument.rfind("-", 0) == 0) {
            // Help, an unknown switch and a second file name all end the same way, with the usage
            // text and exit code 2.
            return false;
        } else {
            options.file = argument;
        }
    }
    return !options.file.empty();
}

} // namespace

int main(int argc, char** argv)
{
    // The compiler works in a process of its own, started before anything else.
    pallomir::fx::StartCompilerWorker();
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    if (!options.cache) pallomir::fx::CompileCache::Instance().SetDirectory("");
    const std::filesystem::path path(options.file);
    std::string source;
    if (!ReadFile(path, source)) {
        std::cerr << "pallomir-fxc: cannot read " << options.file << "\n";
        return 2;
    }
    // The file's own folder comes first and so wins over the -I folders; for a bare file name it
    // is empty, which leads to the working directory. The include callback holds a reference to
    // this list, which is declared before compileOptions and effect so that it outlives both.
    std::vector<std::filesystem::path> directories = {path.parent_path()};
    directories.insert(directories.end(), options.includeDirectories.begin(),
                       options.includeDirectories.end());
    pallomir::fx::EffectCompileOptions compileOptions;
    compileOptions.fileName = options.file;
    compileOptions.macros = options.macros;
    // Names written on Windows use backslashes.
    compileOptions.include = [&directories](const std::string& name, std::string& bytes) {
        std::string portable = name;
        std::replace(portable.begin(), portable.end(), '\\', '/');
        // The first folder holding the file wins. An absolute name replaces the folder when the
        // paths are joined.
        for (const std::filesystem::path& directory : directories)
            if (ReadFile(directory / portable, bytes)) return true;
        return false;
    };
    pallomir::fx::CompiledEffect effect;
    std::string error;
    if (!pallomir::fx::CompiledEffect::Compile(source, compileOptions, effect, error)) {
        // Standard output still gets a JSON object here, marked by a "readable" key that the
        // normal report does not have. The plain message goes to the error stream in both modes.
        if (options.json)
            std::cout << "{\"file\": " << pallomir::fxc::JsonString(options.file)
                      << ", \"readable\": false, \"errors\": [{\"message\": "
                      << pallomir::fxc::JsonString(error) << "}]}\n";
        std::cerr << error << "\n";
        return 2;
    }
    pallomir::fxc::ReportOptions reportOptions;
    reportOptions.glsl = options.glsl;
    // Building the report compiles the texture functions, which can add problems after Compile has
    // succeeded. The exit code therefore comes from the report.
    const pallomir::fxc::EffectReport report(options.file, effect, reportOptions);
    if (options.json)
        report.WriteJson(std::cout);
    else
        report.WriteText(std::cout);
    // The count itself would not do as an exit code: POSIX systems keep only its low eight bits,
    // so 256 problems would look like 0.
    return report.ErrorCount() == 0 ? 0 : 1;
}
