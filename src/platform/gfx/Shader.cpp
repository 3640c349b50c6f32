#include "platform/gfx/Shader.h"

#include "platform/gfx/Device.h"

#include <atomic>
#include <regex>

namespace pallomir::gfx {

const char* const kVertexEpilogueGlsl =
    "uniform vec4 pm_PosFix;\n"
    "void pm_fix_position(bool depthZeroToOne) {\n"
    "    gl_Position.y = -gl_Position.y;\n"
    "    gl_Position.xy += pm_PosFix.xy * gl_Position.w;\n"
    "    if (depthZeroToOne) gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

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

bool RenameMain(std::string& source)
{
    static const std::regex mainDecl(R"(\bvoid\s+main\s*\()");
    std::smatch match;
    if (!std::regex_search(source, match, mainDecl)) return false;
    source.replace(size_t(match.position(0)), size_t(match.length(0)), "void pm_user_main(");
    return true;
}

} // namespace

GLuint CompileGlsl(GLenum type, const std::string& source, std::string* log)
{
    GLuint object = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(object, 1, &text, nullptr);
    glCompileShader(object);
    GLint ok = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &ok);
    if (ok) return object;
    if (log) {
        GLint length = 0;
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        std::string text(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(object, GLsizei(text.size()), nullptr, text.data());
        *log = text.c_str();
    }
    glDeleteShader(object);
    return 0;
}

std::string WrapVertexProgram(const std::string& source, bool depthZeroToOne, std::string* log)
{
    std::string out = source;
    if (!RenameMain(out)) {
        if (log) *log = "the vertex program has no main function";
        return {};
    }
    out += "\n";
    out += kVertexEpilogueGlsl;
    out += "void main() {\n    pm_user_main();\n    pm_fix_position(";
    out += depthZeroToOne ? "true" : "false";
    out += ");\n}\n";
    return out;
}

std::string WrapPixelProgram(const std::string& source, std::string* log)
{
    static const std::regex output(R"(\bout\s+(?:(?:highp|mediump|lowp)\s+)?vec4\s+(\w+)\s*;)");
    std::smatch match;
    if (!std::regex_search(source, match, output)) {
        if (log) *log = "the pixel program has no vec4 colour output";
        return {};
    }
    const std::string colour = match[1].str();
    std::string out = source;
    if (!RenameMain(out)) {
        if (log) *log = "the pixel program has no main function";
        return {};
    }
    out += "\n";
    out += kAlphaTestGlsl;
    out += "void main() {\n    pm_user_main();\n    if (!pm_alpha_passes(" + colour + ".a)) discard;\n}\n";
    return out;
}

Shader::Shader(Device& device, Stage stage, const std::string& source, const Options& options)
    : Resource(device), m_stage(stage), m_id(g_nextShaderId++)
{
    m_source = stage == Stage::Vertex ? WrapVertexProgram(source, options.depthZeroToOne, &m_log)
                                      : WrapPixelProgram(source, &m_log);
    if (m_source.empty()) return;
    m_object = CompileGlsl(stage == Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, m_source, &m_log);
}

Shader::~Shader()
{
    if (IsOrphaned()) return;
    GetDevice().ForgetShader(m_id);
    if (m_object) glDeleteShader(m_object);
}

} // namespace pallomir::gfx
