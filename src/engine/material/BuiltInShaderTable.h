#pragma once
// The engine's built-in shader pairs, in the order they are registered. Each entry names
// its vertex program (the key it is registered under) and its pixel program, if any, and
// says what the pair reads: the vertex inputs (which give the vertex layout), the vertex
// constant registers, and the texture stages its pixels sample. The programs themselves
// are written out by family (lighting, bump, environment, post-processing).
#include "engine/material/VertexDeclarationFactory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

// The pass of the render queue a pair serves, which decides the states it is drawn with.
enum class ShaderPass : std::uint8_t {
    Ambient,  // depth test LESS with depth writes, opaque
    Diffuse,  // the diffuse pass, first light: LESSEQUAL with depth writes, opaque
    PerLight, // passes 2 to 5: LESSEQUAL without depth writes, added ONE + ONE
    Alpha,    // the alpha pass: LESSEQUAL, blended by source alpha
    Other,    // shadow volumes and post-processing: the core's default states
};

struct BuiltInShaderInfo {
    const char* vertexName;
    const char* pixelName; // null when pixels go through the fixed-function stages
    // The vertex inputs, in the order of the layout built from them.
    std::vector<DeclarationUsage> inputs;
    // The vertex constant registers read, as a list such as "c0, c4-c6, c21". A register
    // that starts a matrix (c0, c4, c8, c44, c56) stands for the four from it.
    const char* constants;
    // One letter per texture stage the pair samples, from stage 0: '2' a 2D texture, 'C' a
    // cube texture, '-' a stage it leaves alone.
    const char* samplers;
    ShaderPass pass;
    std::string (*vertexSource)();
    std::string (*pixelSource)(); // null with pixelName
    // The flexible vertex format the pair is drawn with, or 0 when it is drawn from the
    // streams of its inputs' layout.
    std::uint32_t fvf = 0;
};

const std::vector<BuiltInShaderInfo>& BuiltInShaders();
// The entry registered under a vertex program name, or null.
const BuiltInShaderInfo* FindBuiltInShader(const std::string& vertexName);

// The families, each in its own file.
std::vector<BuiltInShaderInfo> LightingShaders();
std::vector<BuiltInShaderInfo> BumpShaders();
std::vector<BuiltInShaderInfo> EnvironmentShaders();
std::vector<BuiltInShaderInfo> PostProcessingShaders();

} // namespace quarn
