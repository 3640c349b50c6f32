#pragma once
// The part of a mesh drawn with one material: triangles over a vertex array that may change
// from frame to frame (vertex animation). Each attribute reaches the device in a stream of
// its own (positions 0, normals 1, texture coordinates 2, colours 3, tangents 4, binormals
// 5, blend weights 6, blend indices 7). Device objects are made at the first draw.
#include "engine/scene/AnimationController.h"
#include "engine/scene/QrnContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::gfx {
class VertexBuffer;
class IndexBuffer;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace quarn {

class Material;
class QrnReader;
class QrnWriter;

struct SubMeshFrame {
    float time = 0;
    std::vector<float> positions; // 3 a vertex
    std::vector<float> normals;   // 3 a vertex
    std::vector<float> texCoords; // 2 a vertex
    std::vector<std::uint32_t> colors;
    std::vector<float> tangents, binormals; // computed, 3 a vertex
};

class SubMesh {
public:
    static constexpr std::int32_t kNormalsPresent = 0x10;
    static constexpr std::int32_t kTexCoordsPresent = 0x700;
    static constexpr std::int32_t kColorsPresent = 0x40;
    // Indices are 16-bit: no vertex beyond them can be drawn.
    static constexpr std::uint32_t kMaxVertices = 65536;

    SubMesh();
    ~SubMesh();

    void Read(QrnReader& in, QrnContext& context);
    void Write(QrnWriter& out, const QrnContext& context) const;

    // Tangents and binormals of a frame from its positions, texture coordinates and
    // normals and the indices of the first frame.
    static void ComputeTangents(SubMeshFrame& frame, const std::vector<std::uint16_t>& indices);

    // Builds the sampled controllers of an animated sub-mesh from its frames.
    void BuildControllers();
    // Brings the vertex arrays to the time (the first frame when not animated).
    void SetTime(float seconds);
    // The frame stored at exactly that time, or null (logged).
    const SubMeshFrame* GeometryAt(float seconds) const;
    // Centre and radius of the positions at a time, and the position nearest the centre;
    // false without vertices.
    bool BoundingSphere(float seconds, pallomir::gfx::Vector3& centre, float& radius,
                        pallomir::gfx::Vector3& reference) const;
    // The positions at a time (the first frame's when not animated).
    std::vector<float> PositionsAt(float seconds) const;

    // Positions that a deformer computed, drawn instead of the current frame's (3 a vertex);
    // an empty array, or one of another size, draws the frame's own again.
    void SetDeformedPositions(std::vector<float> positions);
    const std::vector<float>& DeformedPositions() const { return m_deformed; }

    // Binds streams and indices and draws; triangle -1 draws all.
    void Draw(std::int64_t triangle = -1);
    // The blend streams of a skinned mesh, four floats a vertex each.
    void SetBlendStreams(std::vector<float> weights, std::vector<float> indices);

    const std::string& GetMaterialName() const { return m_materialName; }
    void SetMaterialName(const std::string& name) { m_materialName = name; }
    Material* GetMaterial() const { return m_pMaterial; }
    void SetMaterial(Material* material) { m_pMaterial = material; }
    std::uint32_t GetFaceCount() const { return m_uFaces; }
    std::uint32_t GetVertexCount() const { return m_uVertices; }
    std::int32_t GetFormat() const { return m_iFormat; }
    bool IsAnimated() const { return m_bAnimated; }
    bool WantsTangents() const { return m_bTangents; }
    void SetWantsTangents(bool on) { m_bTangents = on; }
    const std::vector<std::uint16_t>& Indices() const { return m_indices; }
    const std::vector<SubMeshFrame>& Frames() const { return m_frames; }
    bool IsSkinned() const { return !m_blendWeights.empty(); }
    const std::vector<float>& BlendWeights() const { return m_blendWeights; }
    const std::vector<float>& BlendIndices() const { return m_blendIndices; }

    // Fills the sub-mesh from arrays (for tools and tests); frames in time order.
    void Assign(const std::string& material, std::int32_t format, bool animated,
                std::vector<std::uint16_t> indices, std::vector<SubMeshFrame> frames);

private:
    bool EnsureDeviceObjects();
    void UploadCurrent();

    std::string m_materialName;
    Material* m_pMaterial = nullptr;
    std::uint32_t m_uFaces = 0;
    std::uint32_t m_uVertices = 0;
    std::int32_t m_iFormat = 0;
    bool m_bAnimated = false;
    bool m_bTangents = false;
    std::vector<std::uint16_t> m_indices;
    std::vector<SubMeshFrame> m_frames;
    // One sampled controller a present attribute of an animated sub-mesh.
    std::vector<std::unique_ptr<SampledAnimationController>> m_controllers;
    SubMeshFrame m_current;
    float m_fCurrentTime = -1;
    bool m_bCurrentDirty = true;
    std::vector<float> m_blendWeights, m_blendIndices;
    std::vector<float> m_deformed;

    std::array<std::unique_ptr<pallomir::gfx::VertexBuffer>, 8> m_streams;
    std::unique_ptr<pallomir::gfx::IndexBuffer> m_indexBuffer;
    std::unique_ptr<pallomir::gfx::VertexDeclaration> m_declaration;
    bool m_bDeviceFailed = false;
};

} // namespace quarn
