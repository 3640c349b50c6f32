#pragma once
// The meaning of an effect's state assignment (`ZEnable = true;`, `ColorOp[0] = Modulate;`,
// `MinFilter = Linear;` in a sampler_state block) as the device's numbers: which render,
// texture-stage or sampler state it sets and the value, read the way Direct3D 9 effects
// write them (names without prefix in any letter case, `Red | Green`, numbers, floats for
// the states that hold floats, `true`/`false`).
#include "platform/fx/EffectSource.h"

#include <cstdint>
#include <string>

namespace pallomir::fx {

struct ResolvedState {
    enum class Target {
        Render,        // device render state `state`
        TextureStage,  // texture-stage state `state` of stage `stage`
        Sampler,       // sampler state `state` of sampler `stage`
        Texture,       // the texture parameter `reference` on stage `stage`
        SamplerBinding // the sampler parameter `reference` on sampler `stage`
    } target = Target::Render;
    std::uint32_t state = 0;
    std::uint32_t stage = 0;
    std::uint32_t value = 0; // floats as their bits, as the device keeps them
    std::string reference;
};

// `inSampler`: the assignment stands in a sampler_state block, where states name no stage.
// False with a reason for an unknown state or a value the state cannot take.
bool ResolveEffectState(const EffectState& assignment, bool inSampler, ResolvedState& resolved,
                        std::string& error);

} // namespace pallomir::fx
