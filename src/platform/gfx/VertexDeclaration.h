#pragma once
// A vertex layout: the list of elements (stream, offset, type, usage, usage index) and
// what it means for drawing: the GL attribute each element feeds and the inputs the
// fixed-function pipeline finds in it. Layouts also come from flexible vertex format codes.
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Resource.h"

#include <string>
#include <vector>

namespace pallomir::gfx {

// GL attribute locations of vertex inputs, the same for every program: shaders name their
// inputs in_<USAGE><index> (in_POSITION0, in_TEXCOORD1, ...) or use these locations.
inline constexpr int kNoAttribute = -1;
int AttributeLocation(uint8_t usage, uint8_t usageIndex);
std::string AttributeName(uint8_t usage, uint8_t usageIndex);
inline constexpr int kAttributeCount = 16;

// Size in bytes of one element of the given type, 0 for unknown types.
uint32_t DeclTypeSize(uint8_t type);

// The elements an FVF code describes, in stream 0 (without the end marker); empty when the
// code is not valid.
std::vector<VertexElement> ElementsFromFvf(uint32_t fvf);
// Bytes of one vertex of an FVF code.
uint32_t FvfVertexSize(uint32_t fvf);

class VertexDeclaration : public Resource {
public:
    // Elements up to the end marker (or the whole list when it has none).
    VertexDeclaration(Device& device, const VertexElement* elements, size_t maxCount);
    VertexDeclaration(Device& device, std::vector<VertexElement> elements);

    const std::vector<VertexElement>& Elements() const { return m_elements; }
    bool HasPositionT() const { return m_positionT; }
    bool HasNormal() const { return m_normal; }
    bool HasColor(int index) const { return m_color[index]; }
    // Components (1 to 4) of texture coordinate set i, 0 when absent.
    uint32_t TexCoordSize(uint32_t set) const { return set < 8 ? m_texCoordSize[set] : 0; }

private:
    void Analyse();

    std::vector<VertexElement> m_elements;
    bool m_positionT = false;
    bool m_normal = false;
    bool m_color[2] = {false, false};
    uint32_t m_texCoordSize[8] = {};
};

} // namespace pallomir::gfx
