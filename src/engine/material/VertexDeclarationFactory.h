#pragma once
// Vertex layouts from a list of input usages, in the core's stream layout: every attribute
// lives in a stream of its own at offset 0 (positions in stream 0, normals in 1, texture
// coordinates in 2, colours in 3, tangents in 4, binormals in 5, blend weights in 6 and
// blend indices in 7), so one set of streams feeds any program whatever inputs it reads.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace quarn {

class Material;

// One input a program reads: a declaration usage and its index.
struct DeclarationUsage {
    std::uint8_t usage;
    std::uint8_t index;
};

struct VertexLayout {
    // The elements in the order asked for, closed by the end marker.
    std::vector<pallomir::gfx::VertexElement> elements;
    // The bytes one vertex takes over all its streams.
    std::uint32_t vertexSize = 0;
};

class VertexDeclarationFactory {
public:
    // Pre-transformed positions are left out (logged); any usage the streams do not hold
    // throws CTQException "[quarn][materialshaderfactory]: Could not create declaration,
    // unknown usage encountered.".
    static VertexLayout Create(const std::vector<DeclarationUsage>& usages);
    // Gives the material the layout of the usages.
    static void Apply(Material& material, const std::vector<DeclarationUsage>& usages);
};

} // namespace quarn
