#pragma once
// What pallomir-fxc tells about an effect file: its techniques and passes (and whether each
// technique works), its parameters (type, semantic, annotations, whether the engine binds
// them or shows them to the editor), its texture functions, every problem with its file and
// line, and on request the generated programs; as text for people or JSON for editors.
#include "platform/fx/CompiledEffect.h"

#include <ostream>
#include <string>

namespace pallomir::fxc {

struct ReportOptions {
    bool glsl = false; // include the generated GLSL programs
};

// A text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

class EffectReport {
public:
    EffectReport(const std::string& file, const fx::CompiledEffect& effect, const ReportOptions& options);

    // Problems of the file as a whole, the techniques' and the texture functions'.
    size_t ErrorCount() const { return m_errors.size(); }
    void WriteText(std::ostream& out) const;
    void WriteJson(std::ostream& out) const;

private:
    struct TextureFunction {
        std::string function;
        std::string resourceType;
        bool ok = false;
        std::string errors;
    };

    std::string Binding(const fx::CompiledParameter& parameter) const;
    const TextureFunction* FunctionOf(size_t parameter) const;

    std::string m_file;
    const fx::CompiledEffect& m_effect;
    ReportOptions m_options;
    std::vector<std::pair<size_t, TextureFunction>> m_functions; // by parameter index
    std::vector<std::string> m_errors;
};

} // namespace pallomir::fxc
