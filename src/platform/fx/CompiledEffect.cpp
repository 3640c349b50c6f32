/*
 * Takes effect source through preprocessing, parsing and mending, then resolves its parameters and
 * compiles the shaders its passes name. Only the first two steps can fail the whole effect; later
 * problems are collected, those of a pass with its technique. Passes refer to shaders by index
 * into one shared list of programs, so equal requests compile once. Messages and places go through
 * the preprocessor's line map to name the author's files.
 */
#include "platform/fx/CompiledEffect.h"

#include "platform/fx/CompileCache.h"
#include "platform/fx/EntryWrapper.h"
#include "platform/fx/HlslFunctions.h"

#include <cstdlib>

namespace pallomir::fx {
namespace {

// The name glslang gives the text it compiles; its messages say "effect:<line>:".
const char* const kCompilerSourceName = "effect";

// No array gives 0, and "4" gives 4. Whatever is not a plain decimal from 1 to 1024, such as a
// named constant, "0" or "2000", counts as an array of 1.
unsigned ElementCount(const std::string& arraySize)
{
    if (arraySize.empty()) return 0;
    char* end = nullptr;
    const unsigned long count = std::strtoul(arraySize.c_str(), &end, 10);
    return end && *end == '\0' && count > 0 && count <= 1024 ? static_cast<unsigned>(count) : 1;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

const char* StageName(ShaderStage stage)
{
    return stage == ShaderStage::Vertex ? "vertex" : "pixel";
}

} // namespace

bool CompiledEffect::Compile(const std::string& source, const EffectCompileOptions& options,
                             CompiledEffect& out, std::string& error)
{
    out = CompiledEffect();
    out.m_options = options;
    if (!PreprocessEffect(source, options.fileName, options.include, options.macros, out.m_preprocessed,
                          error))
        return false;
    if (!ParseEffectSource(out.m_preprocessed.text, out.m_source, error, &out.m_preprocessed.map))
        return false;
    // The steps from here build on each other: mending needs the parsed parameters, the call graph
    // is made from the mended text, and both must be ready before a technique compiles its
    // shaders.
    out.m_mended = MendHlsl(out.m_source.hlsl, out.m_source.parameters);
    out.m_calls = HlslCallGraph(out.m_mended.body);
    // Must come before the techniques, whose states and shader indices are checked against
    // m_parameters.
    out.ReadParameters();
    for (const EffectTechnique& technique : out.m_source.techniques)
        out.ReadTechnique(technique);
    out.m_options.include = nullptr; // the opener's files are read; it may not outlive the load
    return true;
}

std::string CompiledEffect::ErrorText() const
{
    std::string text;
    for (const std::string& e : m_errors)
        text += (text.empty() ? "" : "\n") + e;
    return text;
}

int CompiledEffect::FindParameter(const std::string& name) const
{
    // Names are compared exactly, case included, and the first of several equal names wins.
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].declared.name == name) return static_cast<int>(i);
    return -1;
}

bool CompiledEffect::AnyValidTechnique() const
{
    for (const CompiledTechnique& technique : m_techniques)
        if (technique.Valid()) return true;
    return false;
}

void CompiledEffect::AddTechniqueError(size_t technique, const std::string& error)
{
    // An index out of range throws here, before m_errors is touched, so the two lists stay in
    // step. One added error is enough to make Valid() false.
    m_techniques.at(technique).errors.push_back(error);
    m_errors.push_back(error);
}

void CompiledEffect::ReadParameters()
{
    for (const EffectParameter& declared : m_source.parameters) {
        CompiledParameter parameter;
        parameter.declared = declared;
        parameter.where = m_preprocessed.map.Where(declared.line);
        parameter.type = ParseEffectValueType(declared.type);
        parameter.elements = ElementCount(declared.arraySize);
        m_parameters.push_back(std::move(parameter));
    }
    const EffectParameterLookup isParameter = [this](const std::string& name) {
        return FindParameter(name) >= 0;
    };
    // A second loop, run once every parameter is in the list, so that a sampler state may name a
    // parameter declared further down.
    for (CompiledParameter& parameter : m_parameters)
        for (const EffectState& assignment : parameter.declared.samplerStates) {
            ResolvedState state;
            std::string error;
            if (ResolveEffectState(assignment, true, state, error, isParameter))
                parameter.samplerStates.push_back(state);
            else // the state is left out; the sampler still samples
                m_errors.push_back(parameter.where + ": sampler " + parameter.declared.name + ": " + error);
        }
}

// The technique is added even when it has errors, which keeps m_techniques in the order and
// numbering of the source.
void CompiledEffect::ReadTechnique(const EffectTechnique& technique)
{
    CompiledTechnique compiled;
    compiled.name = technique.name;
    compiled.where = m_preprocessed.map.Where(technique.line);
    compiled.annotations = technique.annotations;
    if (!technique.error.empty())
        compiled.errors.push_back(m_preprocessed.map.Where(technique.errorLine) + ": technique " +
                                  technique.name + ": " + technique.error);
    // Passes are still read after a structural error, so that one load reports as many problems as
    // it can.
    for (const EffectPass& pass : technique.passes)
        ReadPass(pass, compiled);
    // The errors are copied to the effect's list before the move on the next line empties the
    // technique.
    m_errors.insert(m_errors.end(), compiled.errors.begin(), compiled.errors.end());
    m_techniques.push_back(std::move(compiled));
}

void CompiledEffect::ReadPass(const EffectPass& pass, CompiledTechnique& technique)
{
    CompiledPass compiled;
    compiled.name = pass.name;
    compiled.where = m_preprocessed.map.Where(pass.line);
    compiled.annotations = pass.annotations;
    const std::string where = compiled.where + ": technique " + technique.name + ", pass " + pass.name + ": ";
    const EffectParameterLookup isParameter = [this](const std::string& name) {
        return FindParameter(name) >= 0;
    };
    for (const EffectState& assignment : pass.states) {
        ResolvedState state;
        std::string error;
        // A state that fails to resolve is left out of the pass and its message goes to the
        // technique, which is thereby unusable. A bad sampler state, in contrast, goes only to the
        // effect's list.
        if (ResolveEffectState(assignment, false, state, error, isParameter))
            compiled.states.push_back(state);
        else
            technique.errors.push_back(where + error);
    }
    Assign(pass.vertexShader, ShaderStage::Vertex, where, compiled.vertexPrograms, compiled.vertexIndex,
           technique.errors);
    Assign(pass.pixelShader, ShaderStage::Pixel, where, compiled.pixelPrograms, compiled.pixelIndex,
           technique.errors);
    technique.passes.push_back(std::move(compiled));
}

// Fills the program list with one entry for each choice, in order. Choices that are NULL, or that
// are in assembly, still add -1, so an index into the shader array picks the same position here:
// NULL, A, B gives -1 and then the programs of A and B. The return value tells whether this call
// added an error.
bool CompiledEffect::Assign(const EffectShaderAssignment& shader, ShaderStage stage, const std::string& where,
                            std::vector<int>& programs, std::string& index, std::vector<std::string>& errors)
{
    const size_t before = errors.size();
    index = shader.index;
    if (!index.empty() && FindParameter(index) < 0)
        errors.push_back(where + "'" + index + "', which chooses the " + StageName(stage) +
                         " shader, is no parameter");
    // With no shader assigned the list still gets one entry.
    if (shader.choices.empty()) programs.push_back(-1);
    for (const EffectShaderCompile& compile : shader.choices) {
        if (compile.assembly) {
            errors.push_back(where + "shaders in assembly (asm { }) are not supported");
            programs.push_back(-1);
            continue;
        }
        if (compile.IsNull()) {
            programs.push_back(-1);
            continue;
        }
        const int program = Program(compile, stage);
        // This reference holds only until the next call to Program, which may grow m_programs and
        // move its elements.
        const HlslCompileResult& result = m_programs[static_cast<size_t>(program)].result;
        // The program's index is kept even when it failed, and each pass that uses it reports the
        // error under its own place.
        if (!result.ok)
            errors.push_back(where + compile.entryPoint + " (" + compile.profile +
                             "): " + Trimmed(result.errors));
        programs.push_back(program);
    }
    return errors.size() == before;
}

// Finds or makes the program for a request and returns its index. Stage, profile, entry point and
// arguments must all be equal for reuse; the same function with other arguments is another
// program. Failed programs are recorded too, so a broken shader used by three passes is compiled
// once.
int CompiledEffect::Program(const EffectShaderCompile& compile, ShaderStage stage)
{
    for (size_t i = 0; i < m_programs.size(); ++i) {
        const CompiledProgram& known = m_programs[i];
        if (known.stage == stage && known.compile.profile == compile.profile &&
            known.compile.entryPoint == compile.entryPoint && known.compile.arguments == compile.arguments)
            return static_cast<int>(i);
    }
    CompiledProgram program;
    program.compile = compile;
    program.stage = stage;
    program.entryPoint = compile.entryPoint;
    ShaderProfile profile;
    std::string appended, error;
    // Refuses a known profile of the wrong stage, or one for texture shaders, without running the
    // compiler. A profile that does not parse is not refused here but goes on to the compiler.
    if (ParseShaderProfile(compile.profile, profile) && (profile.stage != stage || profile.textureShader)) {
        program.result.errors = "'" + compile.profile + "' is no " + StageName(stage) + " shader profile";
    } else if (!compile.arguments.empty() &&
               !WrapEntryWithArguments(m_mended.body, compile.entryPoint, compile.arguments,
                                       "pm_entry_" + std::to_string(m_programs.size()), appended, error)) {
        program.result.errors = error;
    } else {
        // Values for uniform parameters go through an entry point of the effect's own.
        if (!appended.empty()) program.entryPoint = "pm_entry_" + std::to_string(m_programs.size());
        // Works on a copy, since the next program needs the full mended body. The generated name
        // agrees with the one given to the wrapper because m_programs does not grow in between:
        // with three programs present, both are "pm_entry_3".
        MendedHlsl own = m_mended;
        own.body = m_calls.Keep(compile.entryPoint);
        program.result = CompileHlslCached(ComposeHlsl(own, appended), program.entryPoint, compile.profile,
                                           m_options.timeoutSeconds);
        // Done after the cache, which therefore holds messages with the compiler's own line
        // numbers; each effect that shares the entry translates them with its own map.
        program.result.errors = m_preprocessed.map.Translate(program.result.errors, kCompilerSourceName);
    }
    m_programs.push_back(std::move(program));
    return static_cast<int>(m_programs.size() - 1);
}

// Shares the compile cache with the passes but leaves no trace in the effect: the result is not
// added to the programs, nor its messages to the errors. It uses the timeout given when the effect
// was compiled.
HlslCompileResult CompiledEffect::CompileFunction(const std::string& function,
                                                  const std::string& profile) const
{
    MendedHlsl own = m_mended;
    own.body = m_calls.Keep(function);
    HlslCompileResult result =
        CompileHlslCached(ComposeHlsl(own, ""), function, profile, m_options.timeoutSeconds);
    result.errors = m_preprocessed.map.Translate(result.errors, kCompilerSourceName);
    return result;
}

} // namespace pallomir::fx
