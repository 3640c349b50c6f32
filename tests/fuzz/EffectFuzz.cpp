// FUZZ_LIBS: pallomir_fx
// FUZZ_SEEDS:
// (the seeds are the effect files in seeds/fuzz_effect)
//
// Feeds arbitrary bytes to the effect-file reader, whose input comes with a demo. Whatever it
// accepts must give shader source of the same length with every line break where it was, so
// that compiler messages keep pointing at the effect file. Every shader a pass compiles also
// goes through the entry-point wrapper, which reads function signatures of that source.
#include "platform/fx/EffectSource.h"
#include "platform/fx/EntryWrapper.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    pallomir::fx::EffectSource effect;
    std::string error;
    if (!pallomir::fx::ParseEffectSource(source, effect, error)) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    if (effect.hlsl.size() != source.size()) __builtin_trap();
    for (std::size_t i = 0; i < size; ++i)
        if ((source[i] == '\n') != (effect.hlsl[i] == '\n')) __builtin_trap();
    for (const pallomir::fx::EffectTechnique& technique : effect.techniques)
        for (const pallomir::fx::EffectPass& pass : technique.passes)
            for (const pallomir::fx::EffectShaderAssignment* shader : {&pass.vertexShader, &pass.pixelShader})
                for (const pallomir::fx::EffectShaderCompile& compile : shader->choices) {
                    std::string wrapper;
                    if (!compile.profile.empty())
                        pallomir::fx::WrapEntryWithArguments(effect.hlsl, compile.entryPoint,
                                                             compile.arguments, "w", wrapper, error);
                }
    return 0;
}
