/*
 * Gives each vertex input twice, as the usage a vertex layout is built from and as the GLSL text
 * that declares it. A table entry's usages and its program's declarations have to name the same
 * inputs.
 */
#pragma once
// The vertex inputs the built-in programs declare, as usages and as GLSL declarations.
#include "engine/material/VertexDeclarationFactory.h"
#include "platform/gfx/GfxEnums.h"

namespace quarn::glsl {

// The second value is the set index, matching the digit that ends the GLSL name.
inline constexpr DeclarationUsage kPosition{pallomir::gfx::DECLUSAGE_POSITION, 0};
inline constexpr DeclarationUsage kNormal{pallomir::gfx::DECLUSAGE_NORMAL, 0};
inline constexpr DeclarationUsage kTexCoord{pallomir::gfx::DECLUSAGE_TEXCOORD, 0};
inline constexpr DeclarationUsage kColor{pallomir::gfx::DECLUSAGE_COLOR, 0};
inline constexpr DeclarationUsage kTangent{pallomir::gfx::DECLUSAGE_TANGENT, 0};
inline constexpr DeclarationUsage kBinormal{pallomir::gfx::DECLUSAGE_BINORMAL, 0};
inline constexpr DeclarationUsage kBlendWeight{pallomir::gfx::DECLUSAGE_BLENDWEIGHT, 0};
inline constexpr DeclarationUsage kBlendIndices{pallomir::gfx::DECLUSAGE_BLENDINDICES, 0};

// Positions come as three floats; the device fills w with 1.
inline constexpr const char* kInPosition = "in vec4 in_POSITION0;\n";
inline constexpr const char* kInNormal = "in vec3 in_NORMAL0;\n";
inline constexpr const char* kInTexCoord = "in vec2 in_TEXCOORD0;\n";
inline constexpr const char* kInColor = "in vec4 in_COLOR0;\n";
inline constexpr const char* kInTangentFrame = "in vec3 in_TANGENT0;\nin vec3 in_BINORMAL0;\n";
// Indices arrive as floats; the skinned program adds 0.5 before truncating, so 2.0 selects bone 2.
inline constexpr const char* kInBlend = "in vec4 in_BLENDWEIGHT0;\nin vec4 in_BLENDINDICES0;\n";

} // namespace quarn::glsl
