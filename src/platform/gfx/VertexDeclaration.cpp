/*
 * Translates vertex layouts into what drawing needs: attribute locations and names, element sizes,
 * and a summary of the inputs present. ElementsFromFvf expands a format code into the same element
 * list that callers can supply directly, and FvfVertexSize sums that list. Both VertexDeclaration
 * constructors store their elements and then run Analyse, which fills the flags and sizes that the
 * getters return.
 */
#include "platform/gfx/VertexDeclaration.h"

namespace pallomir::gfx {

namespace {

const char* UsageName(uint8_t usage)
{
    switch (usage) {
    case DECLUSAGE_POSITION:
        return "POSITION";
    case DECLUSAGE_BLENDWEIGHT:
        return "BLENDWEIGHT";
    case DECLUSAGE_BLENDINDICES:
        return "BLENDINDICES";
    case DECLUSAGE_NORMAL:
        return "NORMAL";
    case DECLUSAGE_PSIZE:
        return "PSIZE";
    case DECLUSAGE_TEXCOORD:
        return "TEXCOORD";
    case DECLUSAGE_TANGENT:
        return "TANGENT";
    case DECLUSAGE_BINORMAL:
        return "BINORMAL";
    case DECLUSAGE_TESSFACTOR:
        return "TESSFACTOR";
    case DECLUSAGE_POSITIONT:
        return "POSITIONT";
    case DECLUSAGE_COLOR:
        return "COLOR";
    case DECLUSAGE_FOG:
        return "FOG";
    case DECLUSAGE_DEPTH:
        return "DEPTH";
    case DECLUSAGE_SAMPLE:
        return "SAMPLE";
    default:
        return "UNKNOWN";
    }
}

// The default covers the four-component types, packed colours and bytes included, and also gives 4
// for unknown types.
uint32_t TypeComponents(uint8_t type)
{
    switch (type) {
    case DECLTYPE_FLOAT1:
        return 1;
    case DECLTYPE_FLOAT2:
    case DECLTYPE_SHORT2:
    case DECLTYPE_SHORT2N:
    case DECLTYPE_USHORT2N:
    case DECLTYPE_FLOAT16_2:
        return 2;
    case DECLTYPE_FLOAT3:
    case DECLTYPE_UDEC3:
    case DECLTYPE_DEC3N:
        return 3;
    default:
        return 4;
    }
}

// Appends an element at the running offset and advances it, so elements are packed without gaps
// and the order of calls is the order in memory.
void Push(std::vector<VertexElement>& out, uint16_t& offset, uint8_t type, uint8_t usage, uint8_t index)
{
    out.push_back(VertexElement{0, offset, type, DECLMETHOD_DEFAULT, usage, index});
    offset = uint16_t(offset + DeclTypeSize(type));
}

} // namespace

// The slots fill 0 to 15 without overlap: COLOR1 is 3, TEXCOORD3 is 7. Both position usages share
// slot 0. Usages without a slot, such as PSIZE or FOG, return kNoAttribute, as does an index
// beyond a usage's range, so callers must check before using the result as a location.
int AttributeLocation(uint8_t usage, uint8_t usageIndex)
{
    switch (usage) {
    case DECLUSAGE_POSITION:
    case DECLUSAGE_POSITIONT:
        return usageIndex == 0 ? 0 : kNoAttribute;
    case DECLUSAGE_NORMAL:
        return usageIndex == 0 ? 1 : kNoAttribute;
    case DECLUSAGE_COLOR:
        return usageIndex < 2 ? 2 + usageIndex : kNoAttribute;
    case DECLUSAGE_TEXCOORD:
        return usageIndex < 8 ? 4 + usageIndex : kNoAttribute;
    case DECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? 12 : kNoAttribute;
    case DECLUSAGE_BLENDINDICES:
        return usageIndex == 0 ? 13 : kNoAttribute;
    case DECLUSAGE_TANGENT:
        return usageIndex == 0 ? 14 : kNoAttribute;
    case DECLUSAGE_BINORMAL:
        return usageIndex == 0 ? 15 : kNoAttribute;
    default:
        return kNoAttribute;
    }
}

// Builds a name even for pairs that have no location, such as in_PSIZE0. The index is promoted to
// int, so it prints as a number and not as a character.
std::string AttributeName(uint8_t usage, uint8_t usageIndex)
{
    // Pre-transformed positions feed the same input as positions.
    const uint8_t named = usage == DECLUSAGE_POSITIONT ? uint8_t(DECLUSAGE_POSITION) : usage;
    return std::string("in_") + UsageName(named) + std::to_string(usageIndex);
}

// Sizes cannot be derived from component counts: DEC3N packs three components into 4 bytes, and
// SHORT4 fits four into 8.
uint32_t DeclTypeSize(uint8_t type)
{
    switch (type) {
    case DECLTYPE_FLOAT1:
        return 4;
    case DECLTYPE_FLOAT2:
        return 8;
    case DECLTYPE_FLOAT3:
        return 12;
    case DECLTYPE_FLOAT4:
        return 16;
    case DECLTYPE_D3DCOLOR:
    case DECLTYPE_UBYTE4:
    case DECLTYPE_UBYTE4N:
    case DECLTYPE_SHORT2:
    case DECLTYPE_SHORT2N:
    case DECLTYPE_USHORT2N:
    case DECLTYPE_UDEC3:
    case DECLTYPE_DEC3N:
    case DECLTYPE_FLOAT16_2:
        return 4;
    case DECLTYPE_SHORT4:
    case DECLTYPE_SHORT4N:
    case DECLTYPE_USHORT4N:
    case DECLTYPE_FLOAT16_4:
        return 8;
    default:
        return 0;
    }
}

// The Push calls must stay in this order (position, blend data, normal, point size, diffuse,
// specular, texture coordinates), because it fixes each element's offset. An unknown position code
// or too many coordinate sets gives an empty list, whereas a code without a position is accepted.
std::vector<VertexElement> ElementsFromFvf(uint32_t fvf)
{
    std::vector<VertexElement> out;
    uint16_t offset = 0;
    const uint32_t position = fvf & FVF_POSITION_MASK;
    int blendWeights = 0;
    switch (position) {
    case 0:
        break;
    case FVF_XYZ:
        Push(out, offset, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        break;
    case FVF_XYZRHW:
        Push(out, offset, DECLTYPE_FLOAT4, DECLUSAGE_POSITIONT, 0);
        break;
    case FVF_XYZW:
        Push(out, offset, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
        break;
    case FVF_XYZB1:
    case FVF_XYZB2:
    case FVF_XYZB3:
    case FVF_XYZB4:
    case FVF_XYZB5:
        Push(out, offset, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
        blendWeights = int((position - FVF_XYZ) / 2);
        break;
    default:
        return {};
    }
    if (blendWeights > 0) {
        // With either flag set, the last blend value holds packed indices instead of a weight, so
        // one float fewer is pushed and a 4-byte element follows it.
        const bool lastBeta = (fvf & (FVF_LASTBETA_UBYTE4 | FVF_LASTBETA_D3DCOLOR)) != 0;
        const int weights = lastBeta ? blendWeights - 1 : blendWeights;
        if (weights > 0) Push(out, offset, uint8_t(DECLTYPE_FLOAT1 + weights - 1), DECLUSAGE_BLENDWEIGHT, 0);
        if (lastBeta)
            Push(out, offset, (fvf & FVF_LASTBETA_UBYTE4) ? DECLTYPE_UBYTE4 : DECLTYPE_D3DCOLOR,
                 DECLUSAGE_BLENDINDICES, 0);
    }
    if (fvf & FVF_NORMAL) Push(out, offset, DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0);
    if (fvf & FVF_PSIZE) Push(out, offset, DECLTYPE_FLOAT1, DECLUSAGE_PSIZE, 0);
    if (fvf & FVF_DIFFUSE) Push(out, offset, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
    if (fvf & FVF_SPECULAR) Push(out, offset, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 1);
    const uint32_t sets = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    // The size fields use two bits per set from bit 16 up, so eight sets fill the 32-bit code; a
    // ninth would need a shift by 32, which is undefined.
    if (sets > 8) return {};
    for (uint32_t set = 0; set < sets; ++set) {
        // Set 2 reads bits 20 and 21. The field is not a plain count: 0 means two floats, 1 three,
        // 2 four and 3 one, as the table maps it.
        const uint32_t format = (fvf >> (16 + set * 2)) & 3;
        static const uint8_t types[4] = {DECLTYPE_FLOAT2, DECLTYPE_FLOAT3, DECLTYPE_FLOAT4, DECLTYPE_FLOAT1};
        Push(out, offset, types[format], DECLUSAGE_TEXCOORD, uint8_t(set));
    }
    return out;
}

// Position as three floats, a diffuse colour and one two-float set give 12 + 4 + 8 = 24. An
// invalid code gives 0.
uint32_t FvfVertexSize(uint32_t fvf)
{
    uint32_t size = 0;
    for (const VertexElement& e : ElementsFromFvf(fvf))
        size += DeclTypeSize(e.type);
    return size;
}

VertexDeclaration::VertexDeclaration(Device& device, const VertexElement* elements, size_t maxCount)
    : Resource(device)
{
    // A null list yields an empty declaration. The bound is tested before the stream is read, so a
    // list without an end marker is not read past maxCount; the marker itself is not stored.
    for (size_t i = 0; elements && i < maxCount && elements[i].stream != 0xFF; ++i)
        m_elements.push_back(elements[i]);
    Analyse();
}

// Takes the list as it is, without looking for an end marker, which suits the output of
// ElementsFromFvf.
VertexDeclaration::VertexDeclaration(Device& device, std::vector<VertexElement> elements)
    : Resource(device), m_elements(std::move(elements))
{
    Analyse();
}

// The index tests keep writes inside the two-entry and eight-entry arrays; elements beyond them
// stay in the list but set nothing here. If a coordinate set appears twice, the later element
// decides its size.
void VertexDeclaration::Analyse()
{
    for (const VertexElement& e : m_elements) {
        if (e.usage == DECLUSAGE_POSITIONT && e.usageIndex == 0) m_positionT = true;
        if (e.usage == DECLUSAGE_NORMAL && e.usageIndex == 0) m_normal = true;
        if (e.usage == DECLUSAGE_COLOR && e.usageIndex < 2) m_color[e.usageIndex] = true;
        if (e.usage == DECLUSAGE_TEXCOORD && e.usageIndex < 8)
            m_texCoordSize[e.usageIndex] = TypeComponents(e.type);
    }
}

} // namespace pallomir::gfx
