/*
 * Builds a report on a compiled effect and writes it as text or JSON. The constructor does the
 * work that can still fail: it takes over the effect's errors, compiles the function each texture
 * names in its annotations and appends the failures. The error count is therefore final once the
 * object exists, and both writers only format stored results. They share the helpers that describe
 * shaders, bindings and texture functions, so the two outputs agree. The effect is held by
 * reference and has to outlive the report.
 */
#include "EffectReport.h"

#include "platform/fx/TextCase.h"

#include <algorithm>
#include <cstdio>

namespace pallomir::fxc {
namespace {

// The semantics the engine's effect materials fill themselves (matrices, lights, camera,
// time); parameters with another semantic, or none, are the editor's to tweak.
bool EngineBinds(const std::string& semantic)
{
    // Entries have to be upper case, because only the semantic is folded before the comparison.
    // The whole name must match: "WorldViewProj" becomes "WORLDVIEWPROJ" and is found, while
    // "WORLD0" is not.
    static const char* const kBound[] = {"WORLD",
                                         "WORLDI",
                                         "WORLDINVERSE",
                                         "WORLDIT",
                                         "WORLDINVERSETRANSPOSE",
                                         "VIEW",
                                         "VIEWI",
                                         "VIEWINVERSE",
                                         "VIEWIT",
                                         "VIEWINVERSETRANSPOSE",
                                         "PROJECTION",
                                         "PROJECTIONI",
                                         "PROJECTIONIT",
                                         "WORLDVIEW",
                                         "WORLDVIEWI",
                                         "WORLDVIEWIT",
                                         "WORLDVIEWPROJ",
                                         "WORLDVIEWPROJECTION",
                                         "WORLDVIEWPROJI",
                                         "WORLDVIEWPROJIT",
                                         "LIGHTCOLOR",
                                         "POSITION",
                                         "WORLD_CAMERA_POSITION",
                                         "WORLDCAMERAPOSITION",
                                         "TIME"};
    const std::string upper = fx::ToUpperAscii(semantic);
    return std::find(std::begin(kBound), std::end(kBound), upper) != std::end(kBound);
}

// Scalars, float vectors of two to four and textures can be shown to the editor.
bool Tweakable(const fx::EffectValueType& type, unsigned elements)
{
    using Base = fx::EffectValueType::Base;
    // Textures are accepted before the array test, so their element count plays no part.
    if (type.base == Base::Texture) return true;
    // Zero elements means the parameter is no array; an array of even one element is refused.
    if (elements != 0 || type.IsMatrix()) return false;
    if (type.columns == 1)
        return type.base == Base::Bool || type.base == Base::Int || type.base == Base::Float;
    // Only float vectors pass here, so an int2 or a bool3 is not tweakable.
    return type.base == Base::Float && type.columns >= 2;
}

} // namespace

// Escapes quotes, backslashes and control characters and copies every other byte as it is, so
// UTF-8 text passes through unchanged.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it
            // would count as a control character and be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

namespace {

std::string Json(const std::string& text)
{
    return JsonString(text);
}

// "file:12: message" split into its place and message; no place when it has none.
void SplitPlace(const std::string& error, std::string& file, int& line, std::string& message)
{
    file.clear();
    line = 0;
    message = error;
    // The first colon followed by a space ends the place. The colon of a drive letter, as in
    // "C:/a.fx:12: bad", has no space after it and does not end it.
    const size_t end = error.find(": ");
    if (end == std::string::npos) return;
    const std::string place = error.substr(0, end);
    const size_t colon = place.rfind(':');
    const std::string number = colon == std::string::npos ? std::string() : place.substr(colon + 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        if (place.rfind("line ", 0) == 0 && place.find_first_not_of("0123456789", 5) == std::string::npos) {
            line = std::stoi(place.substr(5));
            message = error.substr(end + 2);
        }
        return;
    }
    file = place.substr(0, colon);
    // At most nine digits are converted, because 999999999 still fits a 32-bit int, while
    // std::stoi throws on a value out of range.
    line = std::stoi(number.substr(0, 9));
    message = error.substr(end + 2);
}

const char* StageName(fx::ShaderStage stage)
{
    return stage == fx::ShaderStage::Vertex ? "vertex" : "pixel";
}

// Joins annotations in the style of the source, for example <string UIName = "Speed"; float UIMin
// = 0>. Only values whose type is exactly "string" get quotes, and an empty list gives an empty
// text instead of "<>".
std::string Annotations(const std::vector<fx::EffectAnnotation>& annotations)
{
    std::string text;
    for (const fx::EffectAnnotation& a : annotations)
        text += (text.empty() ? "" : "; ") + a.type + " " + a.name + " = " +
                (a.type == "string" ? "\"" + a.value + "\"" : a.value);
    return text.empty() ? text : "<" + text + ">";
}

// Describes the programs a pass can use for one stage. With an index expression the list is an
// array to choose from: programs {2, -1} and index "i" could give "[VS(1) vs_2_0, none] chosen by
// i". Without one the list stands alone.
std::string Shaders(const fx::CompiledEffect& effect, const std::vector<int>& programs,
                    const std::string& index)
{
    std::string text;
    for (const int p : programs) {
        if (!text.empty()) text += ", ";
        // A negative entry means no program. It has to be caught before the cast below, which
        // would turn it into a huge index.
        if (p < 0) {
            text += "none";
            continue;
        }
        const fx::CompiledProgram& program = effect.Programs()[static_cast<size_t>(p)];
        text += program.compile.entryPoint + "(" + program.compile.arguments + ") " + program.compile.profile;
    }
    return index.empty() ? text : "[" + text + "] chosen by " + index;
}

} // namespace

EffectReport::EffectReport(const std::string& file, const fx::CompiledEffect& effect,
                           const ReportOptions& options)
    : m_file(file), m_effect(effect), m_options(options), m_errors(effect.Errors())
{
    // The parameter index is kept along with each result, since FunctionOf later finds a texture's
    // function by that index.
    for (size_t i = 0; i < effect.Parameters().size(); ++i) {
        const fx::CompiledParameter& parameter = effect.Parameters()[i];
        if (parameter.type.base != fx::EffectValueType::Base::Texture) continue;
        TextureFunction function;
        for (const fx::EffectAnnotation& a : parameter.declared.annotations) {
            // Annotation names are compared without regard to case. When a name occurs twice, the
            // later value wins.
            if (fx::ToLowerAscii(a.name) == "function") function.function = a.value;
            if (fx::ToLowerAscii(a.name) == "resourcetype") function.resourceType = a.value;
        }
        // A texture that names no function gets no entry, which the writers see as a null from
        // FunctionOf.
        if (function.function.empty()) continue;
        const fx::HlslCompileResult compiled = effect.CompileFunction(function.function, "tx_1_0");
        function.ok = compiled.ok;
        function.errors = compiled.errors;
        // Trailing line breaks and spaces are cut because the writers add their own line end after
        // each error.
        while (!function.errors.empty() && (function.errors.back() == '\n' || function.errors.back() == ' '))
            function.errors.pop_back();
        // The parameter's place goes first, since SplitPlace looks for file and line before the
        // first colon and space. The later colons stay in the message.
        if (!compiled.ok)
            m_errors.push_back(parameter.where + ": texture " + parameter.declared.name + ": " +
                               function.function + " (tx_1_0): " + function.errors);
        // Failed functions are stored too, with ok left false, so that the writers can mark them
        // at their parameter as well as in the error list.
        m_functions.emplace_back(i, function);
    }
}

// Sorts a parameter into one of three words used by both outputs. The semantic is tested first, so
// a float4 with LIGHTCOLOR is "bound" although its type could be tweaked. A float4x4 without a
// semantic is "hidden".
std::string EffectReport::Binding(const fx::CompiledParameter& parameter) const
{
    if (!parameter.declared.semantic.empty() && EngineBinds(parameter.declared.semantic)) return "bound";
    return Tweakable(parameter.type, parameter.elements) ? "tweakable" : "hidden";
}

// Null means the parameter has no texture function; one that failed to compile is still returned,
// with ok false. The pointer leads into m_functions, which does not change after construction.
const EffectReport::TextureFunction* EffectReport::FunctionOf(size_t parameter) const
{
    for (const auto& [index, function] : m_functions)
        if (index == parameter) return &function;
    return nullptr;
}

void EffectReport::WriteText(std::ostream& out) const
{
    out << m_file << "\n";
    for (const fx::CompiledTechnique& technique : m_effect.Techniques()) {
        out << "technique " << technique.name << " (" << technique.where << ")"
            << (technique.Valid() ? "" : ": does not work") << " " << Annotations(technique.annotations)
            << "\n";
        for (const fx::CompiledPass& pass : technique.passes)
            out << "  pass " << pass.name << " (" << pass.where << "): vertex "
                << Shaders(m_effect, pass.vertexPrograms, pass.vertexIndex) << "; pixel "
                << Shaders(m_effect, pass.pixelPrograms, pass.pixelIndex) << "; " << pass.states.size()
                << " states\n";
    }
    out << "parameters:\n";
    // The loop counts instead of iterating over the elements because FunctionOf needs the
    // parameter's index.
    for (size_t i = 0; i < m_effect.Parameters().size(); ++i) {
        const fx::CompiledParameter& parameter = m_effect.Parameters()[i];
        const fx::EffectParameter& declared = parameter.declared;
        out << "  " << declared.type << " " << declared.name
            << (declared.arraySize.empty() ? "" : "[" + declared.arraySize + "]")
            << (declared.semantic.empty() ? "" : " : " + declared.semantic) << "  " << Binding(parameter);
        if (!declared.annotations.empty()) out << "  " << Annotations(declared.annotations);
        if (const TextureFunction* function = FunctionOf(i))
            out << "  texture function " << function->function
                << (function->resourceType.empty() ? "" : " (" + function->resourceType + ")")
                << (function->ok ? "" : ": does not compile");
        out << "\n";
    }
    // Programs that failed are left out here, and their errors follow below. Each heading is
    // written as a line comment, so it can stay in place when the GLSL is copied out.
    if (m_options.glsl)
        for (const fx::CompiledProgram& program : m_effect.Programs()) {
            if (!program.result.ok) continue;
            out << "// " << StageName(program.stage) << " program " << program.compile.entryPoint << "("
                << program.compile.arguments << ") " << program.compile.profile << "\n"
                << program.result.shader.glsl << "\n";
        }
    // Errors are printed whole, with their place in front; only the JSON output splits them.
    for (const std::string& error : m_errors)
        out << error << "\n";
    // The total is the number ErrorCount returns, so this line agrees with the exit code of the
    // tool.
    out << (m_errors.empty() ? "no problems" : std::to_string(m_errors.size()) + " problem(s)") << "\n";
}

// The JSON is put together by hand. Every text from the effect has to go through Json, or a quote
// or backslash in it would break the document; counts, line numbers and booleans are written bare.
void EffectReport::WriteJson(std::ostream& out) const
{
    out << "{\n  \"file\": " << Json(m_file) << ",\n  \"techniques\": [";
    for (size_t t = 0; t < m_effect.Techniques().size(); ++t) {
        const fx::CompiledTechnique& technique = m_effect.Techniques()[t];
        // The comma is written before each entry except the first, so none trails after the last
        // one. The other lists do the same.
        out << (t ? "," : "") << "\n    {\"name\": " << Json(technique.name)
            << ", \"where\": " << Json(technique.where)
            << ", \"valid\": " << (technique.Valid() ? "true" : "false") << ", \"passes\": [";
        for (size_t p = 0; p < technique.passes.size(); ++p) {
            const fx::CompiledPass& pass = technique.passes[p];
            // The shaders are given as the same readable text as in WriteText, not as structured
            // data.
            out << (p ? ", " : "") << "{\"name\": " << Json(pass.name) << ", \"where\": " << Json(pass.where)
                << ", \"vertexShader\": " << Json(Shaders(m_effect, pass.vertexPrograms, pass.vertexIndex))
                << ", \"pixelShader\": " << Json(Shaders(m_effect, pass.pixelPrograms, pass.pixelIndex))
                << ", \"states\": " << pass.states.size() << "}";
        }
        out << "]}";
    }
    out << "\n  ],\n  \"parameters\": [";
    for (size_t i = 0; i < m_effect.Parameters().size(); ++i) {
        const fx::CompiledParameter& parameter = m_effect.Parameters()[i];
        const fx::EffectParameter& declared = parameter.declared;
        out << (i ? "," : "") << "\n    {\"name\": " << Json(declared.name)
            << ", \"type\": " << Json(declared.type) << ", \"elements\": " << parameter.elements
            << ", \"semantic\": " << Json(declared.semantic) << ", \"binding\": " << Json(Binding(parameter))
            << ", \"where\": " << Json(parameter.where) << ", \"annotations\": [";
        // Annotation values are JSON strings whatever their type, so a float of 0.5 appears as
        // "0.5".
        for (size_t a = 0; a < declared.annotations.size(); ++a)
            out << (a ? ", " : "") << "{\"type\": " << Json(declared.annotations[a].type)
                << ", \"name\": " << Json(declared.annotations[a].name)
                << ", \"value\": " << Json(declared.annotations[a].value) << "}";
        out << "]";
        // This key is present only for textures with a function, so readers have to treat it as
        // optional. The compiler's messages are found under "errors".
        if (const TextureFunction* function = FunctionOf(i))
            out << ", \"textureFunction\": {\"function\": " << Json(function->function)
                << ", \"resourceType\": " << Json(function->resourceType)
                << ", \"compiles\": " << (function->ok ? "true" : "false") << "}";
        out << "}";
    }
    out << "\n  ],\n  \"programs\": [";
    for (size_t p = 0; p < m_effect.Programs().size(); ++p) {
        const fx::CompiledProgram& program = m_effect.Programs()[p];
        out << (p ? "," : "") << "\n    {\"stage\": " << Json(StageName(program.stage))
            << ", \"entryPoint\": " << Json(program.compile.entryPoint)
            << ", \"arguments\": " << Json(program.compile.arguments)
            << ", \"profile\": " << Json(program.compile.profile)
            << ", \"compiles\": " << (program.result.ok ? "true" : "false");
        // A failed program keeps its entry, with "compiles" false, but has no "glsl" key.
        if (m_options.glsl && program.result.ok) out << ", \"glsl\": " << Json(program.result.shader.glsl);
        out << "}";
    }
    out << "\n  ],\n  \"errors\": [";
    for (size_t e = 0; e < m_errors.size(); ++e) {
        std::string file, message;
        int line = 0;
        // An error without a place appears with an empty "file" and "line" 0.
        SplitPlace(m_errors[e], file, line, message);
        out << (e ? "," : "") << "\n    {\"file\": " << Json(file) << ", \"line\": " << line
            << ", \"message\": " << Json(message) << "}";
    }
    out << "\n  ]\n}\n";
}

} // namespace pallomir::fxc
