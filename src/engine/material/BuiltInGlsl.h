#pragma once
// Pieces the built-in programs are put together from. Every program is GLSL 3.30 against
// the device's program contract (platform/gfx/ShaderInterface.h) and reads the engine's
// constant registers with the meaning the render queue gives them:
//   c0-c3   W·V·P transposed (a point p goes to clip space as four dot products)
//   c4-c7   W transposed (world position as dot products; c4-c6 also turn directions)
//   c8-c11  the inverse of W, one row a register (normals as dot products with c8-c10)
//   c12     (1, 1, 1, 1)    c13  (0.5, 0.5, 0.5, 0.5)    c14  (0, 0, 0, 0)
//   c15     specular power  c16  camera position          c17  ambient colour
//   c19     diffuse × light colour   c20  specular × light colour
//   c21..   light positions (world)  c26..  running sums of the lights' ambient colours
//   c36..   light colours    c41  emissive colour   c42  the material's bump scale
//   c56-c59 V·P transposed; c64 + 4·bone: the bone matrices of skinned meshes
//   i0      (light count, 0, 1, 0): how many lights the looping programs light with
// Pixel programs read c0 (diffuse × light colour), c1 (specular × light colour), c4
// (ambient and emissive of the first lighting pass), c5 (the material's first scalar: the
// specular exponent of per-pixel highlights), c6 (the stage's scalar) and c9 (opacity).
// Lights are points; directions and positions are in world space.
#include <initializer_list>
#include <string>
#include <string_view>

namespace quarn::glsl {

// "#version 330 core", the vertex constants and the given parts, in order.
std::string VertexProgram(std::initializer_list<std::string_view> parts);
// "#version 330 core", the pixel constants, the colour output pm_Colour and the parts.
std::string PixelProgram(std::initializer_list<std::string_view> parts);

// vec4 ClipPosition(vec4 p): c0-c3.
extern const char* const kClipPosition;
// vec3 WorldPosition(vec4 p) and vec3 WorldDirection(vec3 v), normalised: c4-c6.
extern const char* const kWorldTransform;
// vec3 WorldNormal(vec3 n), normalised: the inverse of W in c8-c10.
extern const char* const kWorldNormal;
// The outputs a fixed-function pixel stage may read: v_COLOR0 (diffuse), v_COLOR1
// (specular) and v_TEXCOORD0-7, with void SetTexCoords(vec4 t) giving every stage t. The
// device only links a program whose vertex half writes all that its pixel half reads.
extern const char* const kFixedFunctionOutputs;
// Pixel side: float Lambert(vec3 n, vec3 l) of two directions not yet normalised, and
// float Highlight(vec3 n, vec3 h) = max(n·h, 0) to the power of ps c5 (at least 1).
extern const char* const kPixelLighting;
// Pixel side: vec3 BumpNormal(vec4 texel, float scale): the tangent-space normal a normal
// map stores as colour (x, y, z from -1..1 to 0..1), its slope scaled, normalised.
extern const char* const kBumpNormal;

} // namespace quarn::glsl
