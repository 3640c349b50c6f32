#pragma once
// HLSL that the Direct3D 9 compiler accepted and glslang refuses (or dies on), rewritten
// before compiling, every line kept where it was:
// - noise(x), which glslang dies on, calls a noise function of our own;
// - a constructor on the left of an assignment, `float4(a.xy, b) = v;`, unpacks v into its
//   arguments;
// - a vector cast to an array, `(float[4])v`, and an array initialised from a vector;
// - a matrix initialised from a list mixing vectors and numbers, `float4x4 m = { v, 0, ... }`;
// - a vector wider than an `out` or `inout` parameter, truncated as Direct3D 9 did;
// - shader code that assigns to a parameter (allowed when effects are loaded for backwards
//   compatibility): the writes go to a private copy, initialised from the parameter.
#include "platform/fx/EffectSource.h"

#include <string>
#include <vector>

namespace pallomir::fx {

struct MendedHlsl {
    std::string preamble; // helper functions the body calls; empty when it calls none
    std::string body;     // the source, rewritten, with as many lines as before
};

// `parameters`: the effect's parameters, whose writes go to private copies.
MendedHlsl MendHlsl(const std::string& hlsl, const std::vector<EffectParameter>& parameters);

// The text to compile: the preamble, then the body with its lines counted from 1 (messages
// keep naming lines of the body), then `appended` (generated entry points).
std::string ComposeHlsl(const MendedHlsl& mended, const std::string& appended);

} // namespace pallomir::fx
