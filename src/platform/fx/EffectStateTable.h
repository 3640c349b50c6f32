#pragma once
// The meaning of an effect's state assignment (`ZEnable = true;`, `ColorOp[0] = Modulate;`,
// `MinFilter = Linear;` in a sampler_state block, `WorldTransform[0] = <World>;`) as the
// device's numbers: which render, texture-stage or sampler state, transform, light or
// material field or constant registers it sets, and the value, read the way Direct3D 9
// effects write them (names without prefix in any letter case, `Red | Green`, numbers,
// floats for the states that hold floats, `true`/`false`, vectors and matrices), or the
// parameter whose value it takes when the pass begins.
#include "platform/fx/EffectSource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pallomir::fx {

struct ResolvedState {
    enum class Target {
        Render,         // device render state `state`
        TextureStage,   // texture-stage state `state` of stage `stage`
        Sampler,        // sampler state `state` of sampler `stage`
        Texture,        // the texture parameter `reference` on stage `stage`
        SamplerBinding, // the sampler parameter `reference` on sampler `stage`
        Transform,      // transform `state` (the device's numbers: 2 view, 256 + n world n ...)
        Light,          // field `state` (LightField) of light `stage`
        LightEnable,    // light `stage` on or off
        Material,       // field `state` (MaterialField) of the material
        VertexConstant, // registers from `stage` of kind `state` (ConstantKind), `count` of them
        PixelConstant,
        Fvf,
        NPatchMode
    } target = Target::Render;
    enum LightField : std::uint32_t {
        LightType,
        LightDiffuse,
        LightSpecular,
        LightAmbient,
        LightPosition,
        LightDirection,
        LightRange,
        LightFalloff,
        LightAttenuation0,
        LightAttenuation1,
        LightAttenuation2,
        LightTheta,
        LightPhi
    };
    enum MaterialField : std::uint32_t {
        MaterialDiffuse,
        MaterialAmbient,
        MaterialSpecular,
        MaterialEmissive,
        MaterialPower
    };
    enum ConstantKind : std::uint32_t { FloatConstants, IntConstants, BoolConstants };
    // How a parameter's value becomes `value`.
    enum class Conversion { Integer, Float, Colour, Numbers };

    std::uint32_t state = 0;
    std::uint32_t stage = 0;
    std::uint32_t value = 0;    // floats as their bits, as the device keeps them
    std::uint32_t count = 0;    // registers a constant state sets; 0: as many as the value fills
    std::vector<float> numbers; // vectors, colours and matrices written in the effect
    // The texture or sampler parameter, or the parameter whose value the state takes when the
    // pass begins (then `value` and `numbers` are not used).
    std::string reference;
    Conversion conversion = Conversion::Integer;
};

// Answers whether a name is one of the effect's parameters.
using EffectParameterLookup = std::function<bool(const std::string& name)>;

// `inSampler`: the assignment stands in a sampler_state block, where states name no stage.
// A value that names a parameter (`<name>`, `(name)` or plain) makes the state take that
// parameter's value. False with a reason for an unknown state or a value the state cannot
// take.
bool ResolveEffectState(const EffectState& assignment, bool inSampler, ResolvedState& resolved,
                        std::string& error, const EffectParameterLookup& isParameter = {});

} // namespace pallomir::fx
