// FUZZ_LIBS: pallomir_fx
// FUZZ_SEEDS:
// (the seeds are the effect files in seeds/fuzz_effect)
//
// Feeds arbitrary bytes to the effect-file reader, whose input comes with a demo, the way
// the loader takes a file: the preprocessor (every include gets a small file of its own),
// the structure reader, the mends of old HLSL, the entry-point wrapper and the choice of
// the functions a shader needs. Nothing is compiled here. Whatever is accepted must keep
// its lines, so that compiler messages keep pointing at the author's files: every
// preprocessed line has a place, the reader's HLSL is as long as the text with every line
// break where it was, and the mends and the choice of functions keep the number of lines.
#include "platform/fx/EffectPreprocessor.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/EntryWrapper.h"
#include "platform/fx/HlslFunctions.h"
#include "platform/fx/HlslMends.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

size_t Lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

void KeepsLines(const std::string& before, const std::string& after)
{
    if (Lines(before) != Lines(after)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    const pallomir::fx::EffectIncludeOpener open = [](const std::string& name, std::string& bytes) {
        bytes = "#ifndef INCLUDED\n#define INCLUDED 1\nfloat4 included_" + std::to_string(name.size()) +
                ";\n#endif\n";
        return true;
    };
    pallomir::fx::PreprocessedEffect preprocessed;
    std::string error;
    if (!pallomir::fx::PreprocessEffect(source, "fuzz.fx", open, {{"FUZZ", "1"}, {"TWICE(x)", "x x"}},
                                        preprocessed, error)) {
        if (error.find(": ") == std::string::npos) __builtin_trap();
        return 0;
    }
    if (preprocessed.map.LineCount() != Lines(preprocessed.text)) __builtin_trap();
    const std::string& text = preprocessed.text;
    pallomir::fx::EffectSource effect;
    if (!pallomir::fx::ParseEffectSource(text, effect, error, &preprocessed.map)) {
        if (error.find(": ") == std::string::npos) __builtin_trap();
        return 0;
    }
    if (effect.hlsl.size() != text.size()) __builtin_trap();
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '\n') != (effect.hlsl[i] == '\n')) __builtin_trap();
    const pallomir::fx::MendedHlsl mended = pallomir::fx::MendHlsl(effect.hlsl, effect.parameters);
    KeepsLines(effect.hlsl, mended.body);
    for (const pallomir::fx::EffectTechnique& technique : effect.techniques)
        for (const pallomir::fx::EffectPass& pass : technique.passes)
            for (const pallomir::fx::EffectShaderAssignment* shader : {&pass.vertexShader, &pass.pixelShader})
                for (const pallomir::fx::EffectShaderCompile& compile : shader->choices) {
                    if (compile.profile.empty()) continue;
                    std::string wrapper;
                    pallomir::fx::WrapEntryWithArguments(mended.body, compile.entryPoint, compile.arguments,
                                                         "w", wrapper, error);
                    KeepsLines(mended.body, pallomir::fx::KeepFunctionsOf(mended.body, compile.entryPoint));
                }
    return 0;
}
