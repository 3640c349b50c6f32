/*
 * Builds a GL shader object from user GLSL by renaming the program's main to pm_user_main and
 * appending a new main that calls it and then applies the device step. The constructor passes the
 * source through one of the two wrap functions, which search it as tokens, and hands the result to
 * CompileGlsl. An empty wrapped string means failure: the reason stays in the log, the object
 * stays 0 and IsValid() is false.
 */
#include "platform/gfx/Shader.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlUtil.h"

#include <atomic>
#include <cctype>
#include <vector>

namespace pallomir::gfx {

// The offset is multiplied by w so that it is still pm_PosFix.xy after the perspective divide, and
// it is added after the y flip, so it applies to the flipped position. The depth step maps 0..w to
// -w..w: with w = 2, z = 0 becomes -2 and z = 2 stays 2.
const char* const kVertexEpilogueGlsl =
    "uniform vec4 pm_PosFix;\n"
    "void pm_fix_position(bool depthZeroToOne) {\n"
    "    gl_Position.y = -gl_Position.y;\n"
    "    gl_Position.xy += pm_PosFix.xy * gl_Position.w;\n"
    "    if (depthZeroToOne) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

// pm_AlphaTest holds the enable flag in x, the comparison number in y and the reference in z on a
// 0..255 scale. Alpha is rounded to a whole step first, so 0.5 becomes 128 and the equality tests
// compare whole numbers. Comparison numbers outside 1..7 pass.
const char* const kAlphaTestGlsl = "uniform vec4 pm_AlphaTest;\n"
                                   "bool pm_alpha_passes(float alpha) {\n"
                                   "    if (pm_AlphaTest.x < 0.5) return true;\n"
                                   "    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
                                   "    float ref = pm_AlphaTest.z;\n"
                                   "    int func = int(pm_AlphaTest.y + 0.5);\n"
                                   "    if (func == 1) return false;\n"
                                   "    if (func == 2) return a < ref;\n"
                                   "    if (func == 3) return a == ref;\n"
                                   "    if (func == 4) return a <= ref;\n"
                                   "    if (func == 5) return a > ref;\n"
                                   "    if (func == 6) return a != ref;\n"
                                   "    if (func == 7) return a >= ref;\n"
                                   "    return true;\n"
                                   "}\n";

namespace {

std::atomic<unsigned> g_nextShaderId{1};

struct Token {
    std::string text;
    // Byte offset in the source, which lets RenameMain edit the text in place.
    size_t position;
};

// Identifiers and single punctuation characters of GLSL source, comments and the
// preprocessor lines skipped: enough to find main and the colour output.
std::vector<Token> Tokenise(const std::string& source)
{
    std::vector<Token> tokens;
    size_t i = 0;
    const size_t n = source.size();
    auto identifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < n) {
        const char c = source[i];
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (c == '#') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
        } else if (identifierChar(c)) {
            const size_t begin = i;
            while (i < n && identifierChar(source[i]))
                ++i;
            tokens.push_back({source.substr(begin, i - begin), begin});
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) tokens.push_back({std::string(1, c), i});
            ++i;
        }
    }
    return tokens;
}

// Replaces the first "void main (" sequence, whatever spacing or comments lie between the tokens.
// It returns at once because the replacement shifts the text and makes later token positions
// stale.
bool RenameMain(std::string& source)
{
    const std::vector<Token> tokens = Tokenise(source);
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].text == "void" && tokens[i + 1].text == "main" && tokens[i + 2].text == "(") {
            source.replace(tokens[i + 1].position, 4, "pm_user_main");
            return true;
        }
    }
    return false;
}

// Name of the first vec4 output of a pixel program, empty when it has none.
std::string ColourOutput(const std::string& source)
{
    const std::vector<Token> tokens = Tokenise(source);
    for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].text != "out") continue;
        size_t j = i + 1;
        if (tokens[j].text == "highp" || tokens[j].text == "mediump" || tokens[j].text == "lowp") ++j;
        // The semicolon keeps function parameters out: "out vec4 c)" is passed over, while "out
        // highp vec4 colour;" yields "colour".
        if (j + 2 < tokens.size() && tokens[j].text == "vec4" && tokens[j + 2].text == ";")
            return tokens[j + 1].text;
    }
    return {};
}

} // namespace

std::string WrapVertexProgram(const std::string& source, bool depthZeroToOne, std::string* log)
{
    std::string out = source;
    if (!RenameMain(out)) {
        if (log) *log = "the vertex program has no main function";
        return {};
    }
    // Without this line break, a source ending in a // comment would swallow the first appended
    // declaration. Appending rather than prepending also keeps a leading #version line first.
    out += "\n";
    out += kVertexEpilogueGlsl;
    out += "void main() {\n    pm_user_main();\n    pm_fix_position(";
    out += depthZeroToOne ? "true" : "false";
    out += ");\n}\n";
    return out;
}

std::string WrapPixelProgram(const std::string& source, std::string* log)
{
    const std::string colour = ColourOutput(source);
    if (colour.empty()) {
        if (log) *log = "the pixel program has no vec4 colour output";
        return {};
    }
    std::string out = source;
    if (!RenameMain(out)) {
        if (log) *log = "the pixel program has no main function";
        return {};
    }
    out += "\n";
    out += kAlphaTestGlsl;
    // The test reads the output after the user's main has returned, so it sees the final alpha
    // even when that main returns early.
    out += "void main() {\n    pm_user_main();\n    if (!pm_alpha_passes(" + colour + ".a)) discard;\n}\n";
    return out;
}

Shader::Shader(Device& device, Stage stage, const std::string& source, const Options& options)
    : Resource(device), m_stage(stage), m_samplers(options.samplers), m_id(g_nextShaderId++)
{
    m_source = stage == Stage::Vertex ? WrapVertexProgram(source, options.depthZeroToOne, &m_log)
                                      : WrapPixelProgram(source, &m_log);
    if (m_source.empty()) return;
    m_object = CompileGlsl(stage == Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, m_source, &m_log);
}

Shader::~Shader()
{
    if (IsOrphaned()) return;
    // Runs even if compilation failed, since an id is taken for every constructed shader.
    GetDevice().ForgetShader(m_id);
    if (m_object) glDeleteShader(m_object);
}

} // namespace pallomir::gfx
