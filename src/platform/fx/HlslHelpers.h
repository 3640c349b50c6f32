#pragma once
// HLSL functions that rewritten effect code calls in place of what the shader compiler
// refuses or dies on: Perlin noise, a vector constructor on the left of an assignment, and
// vectors taken as arrays. They are compiled before the effect's own code.
#include <string>

namespace pallomir::fx {

// pm_noise(x) for float, float2, float3 and float4: gradient noise in about [-1, 1], zero at
// whole coordinates, as the texture shaders of Direct3D 9 know noise().
std::string NoiseHlsl();
// pm_unpack_float<n>(v, a, b, ...): writes the components of v in order into the out
// arguments, one overload for every way of splitting n components (`float4(a.xy, b) = v`).
std::string UnpackHlsl(unsigned components);
// pm_to_array_<scalar><n>(v): the n components of a vector (or an array) as an array.
std::string ToArrayHlsl(const std::string& scalar, unsigned components);

} // namespace pallomir::fx
