/*
 * Turns a list of shader inputs into a vertex declaration whose elements point into the core's
 * fixed streams. Create maps each usage through SlotFor, adds up the sizes and closes the list;
 * Apply hands the result to a material.
 */
#include "engine/material/VertexDeclarationFactory.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/material/Material.h"

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// Stream, element type and size belong together: the size must be that of the type, such as 12
// bytes for three floats, or the vertex size comes out wrong.
struct StreamSlot {
    std::uint16_t stream;
    std::uint8_t type;
    std::uint32_t bytes;
};

// Where each usage lives; false for usages no stream holds.
bool SlotFor(std::uint8_t usage, StreamSlot& slot)
{
    switch (usage) {
    case gfx::DECLUSAGE_POSITION:
        slot = {0, gfx::DECLTYPE_FLOAT3, 12};
        return true;
    case gfx::DECLUSAGE_NORMAL:
        slot = {1, gfx::DECLTYPE_FLOAT3, 12};
        return true;
    case gfx::DECLUSAGE_TEXCOORD:
        slot = {2, gfx::DECLTYPE_FLOAT2, 8};
        return true;
    case gfx::DECLUSAGE_COLOR:
        slot = {3, gfx::DECLTYPE_D3DCOLOR, 4};
        return true;
    case gfx::DECLUSAGE_TANGENT:
        slot = {4, gfx::DECLTYPE_FLOAT3, 12};
        return true;
    case gfx::DECLUSAGE_BINORMAL:
        slot = {5, gfx::DECLTYPE_FLOAT3, 12};
        return true;
    case gfx::DECLUSAGE_BLENDWEIGHT:
        slot = {6, gfx::DECLTYPE_FLOAT4, 16};
        return true;
    case gfx::DECLUSAGE_BLENDINDICES:
        // Skinned meshes hand their bone numbers as floats in stream 7.
        slot = {7, gfx::DECLTYPE_FLOAT4, 16};
        return true;
    case gfx::DECLUSAGE_PSIZE:
        slot = {0, gfx::DECLTYPE_FLOAT1, 4};
        return true;
    default:
        return false;
    }
}

} // namespace

VertexLayout VertexDeclarationFactory::Create(const std::vector<DeclarationUsage>& usages)
{
    VertexLayout layout;
    for (const DeclarationUsage& input : usages) {
        if (input.usage == gfx::DECLUSAGE_POSITIONT) {
            Tolvark::IO::TQLogErrorNoThrow(
                "[quarn][shaderfactory]: Request for unsupported vertex element D3DDECLUSAGE_POSITIONT.\r\n");
            // Only this element is dropped; the remaining inputs still get their places.
            continue;
        }
        StreamSlot slot{};
        // The exception discards the partly built layout, so a caller never receives one that
        // lacks its end marker.
        if (!SlotFor(input.usage, slot))
            throw Tolvark::Data::Exceptions::CTQException(
                "[quarn][materialshaderfactory]: Could not create declaration, unknown usage encountered.");
        layout.elements.push_back(
            gfx::VertexElement{slot.stream, 0, slot.type, gfx::DECLMETHOD_DEFAULT, input.usage, input.index});
        // Position, normal and texture coordinate add up to 12 + 12 + 8 = 32 bytes, though they
        // lie in three streams.
        layout.vertexSize += slot.bytes;
    }
    // The marker is added for an empty list too, which then yields just the marker and a vertex
    // size of 0.
    layout.elements.push_back(gfx::kDeclEnd);
    return layout;
}

void VertexDeclarationFactory::Apply(Material& material, const std::vector<DeclarationUsage>& usages)
{
    // Create runs before the material is touched, so an unknown usage throws and leaves its old
    // layout in place.
    VertexLayout layout = Create(usages);
    material.SetVertexElements(std::move(layout.elements), layout.vertexSize);
}

} // namespace quarn
