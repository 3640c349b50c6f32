/*
 * Reads and writes the meshes of a scene file and prepares skinned ones for drawing. A mesh record
 * runs name, parent fields, sub-meshes and transformation keys; a skinned mesh follows it with its
 * skin and then its skeleton. Nothing in the stream marks the fields, so a Write has to keep the
 * order and the version tests of its Read. Once skin and skeleton are both in, the reader checks
 * one against the other and hands each sub-mesh its share of the skin as blend streams.
 */
#include "engine/scene/Mesh.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <algorithm>

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;

void Mesh::Read(QrnReader& in, QrnContext& context)
{
    const std::uint32_t length = in.U32();
    // Tested before the string grows, so a damaged length cannot ask for a huge buffer. The
    // longest name accepted is 1023 bytes.
    if (length >= kMaxNameLength) throw CTQException("Could not De-Serialize Mesh.. ");
    m_name.resize(length);
    in.Bytes(m_name.data(), length);
    // A version 33 record holds neither parent field, version 34 only the flag, version 35 both. A
    // field that is not in the record keeps the value the mesh already had.
    if (context.version > 33) m_bHasParent = in.U8() != 0;
    if (context.version > 34) m_parentName = in.String(kMaxNameLength);
    // Each sub-mesh record takes at least its material name and two counts.
    const std::uint32_t count = in.Count(in.I32(), 12, "sub-mesh count");
    for (std::uint32_t i = 0; i < count; ++i) {
        auto subMesh = std::make_unique<SubMesh>();
        subMesh->Read(in, context);
        m_subMeshes.push_back(std::move(subMesh));
    }
    // The keys come after the last sub-mesh, so a sub-mesh that reads too much or too little
    // shifts them as well.
    m_transformation.Read(in, context.packing);
}

void Mesh::Write(QrnWriter& out, const QrnContext& context) const
{
    out.String(m_name);
    if (context.version > 33) out.U8(m_bHasParent ? 1 : 0);
    if (context.version > 34) out.String(m_parentName);
    out.I32(std::int32_t(m_subMeshes.size()));
    for (const auto& subMesh : m_subMeshes)
        subMesh->Write(out, context);
    m_transformation.Write(out, context.packing);
}

std::uint32_t Mesh::GetFaceCount() const
{
    std::uint32_t faces = 0;
    for (const auto& subMesh : m_subMeshes)
        faces += subMesh->GetFaceCount();
    return faces;
}

bool Mesh::HasAnimatedParts() const
{
    return std::any_of(m_subMeshes.begin(), m_subMeshes.end(), [](const auto& s) { return s->IsAnimated(); });
}

void Skin::Read(QrnReader& in)
{
    const std::uint32_t count = in.Count(in.I32(), 4, "skin vertex count");
    vertices.assign(count, Influences{});
    for (Influences& influences : vertices) {
        const std::uint32_t n = in.Count(in.I32(), 8, "bone influence count");
        // Too many influences are logged but do not stop the load; the first eight are kept.
        if (n > kMaxInfluences)
            Tolvark::IO::CTQLog::Instance().Error(
                "Number of bones in this vertex exceeds maximum number of bones allowed per vertex\r\n");
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::int32_t bone = in.I32();
            const float weight = in.Float();
            // Surplus pairs are still read, so that the next vertex starts at the right byte. With
            // n = 10, pairs 8 and 9 are read and dropped.
            if (i < kMaxInfluences) influences[i] = {bone, weight};
        }
    }
}

void Skin::Write(QrnWriter& out) const
{
    out.I32(std::int32_t(vertices.size()));
    for (const Influences& influences : vertices) {
        // Slots at the end that hold neither bone nor weight are trimmed, as Read fills them with
        // zeros again. An empty slot between used ones stays: (2, 0.5), (0, 0), (5, 0.5) and five
        // empty slots give n = 3.
        int n = kMaxInfluences;
        while (n > 0 && influences[std::size_t(n - 1)].second == 0 &&
               influences[std::size_t(n - 1)].first == 0)
            --n;
        out.I32(n);
        for (int i = 0; i < n; ++i)
            out.I32(influences[std::size_t(i)].first), out.Float(influences[std::size_t(i)].second);
    }
}

void Skeleton::Read(QrnReader& in, const QrnContext& context)
{
    // A bone takes its identifier and at least a flag, a count, a time and a packed key.
    const std::uint32_t count = in.Count(in.I32(), 4 + 1 + 4 + 4 + 30, "bone count");
    bones.resize(count);
    for (SkeletonBone& bone : bones) {
        bone.id = in.I32();
        // The identifier picks the registers: bone 47 takes 64 + 4 × 47 = 252 to 255, and bone 48
        // would run past the last one.
        if (bone.id < 0 || bone.id > kMaxBoneId)
            throw CTQException("[quarn][skeleton]: Bone identifier " + std::to_string(bone.id) +
                               " is outside 0 to " + std::to_string(kMaxBoneId) + ".");
        bone.keys.Read(in, context.packing);
    }
}

void Skeleton::Write(QrnWriter& out, const QrnContext& context) const
{
    out.I32(std::int32_t(bones.size()));
    for (const SkeletonBone& bone : bones) {
        out.I32(bone.id);
        bone.keys.Write(out, context.packing);
    }
}

void SkinnedMesh::Read(QrnReader& in, QrnContext& context)
{
    Mesh::Read(in, context);
    m_skin.Read(in);
    m_skeleton.Read(in, context);
    // Every influence must name a bone of the skeleton, or its vertex would read registers
    // that hold no bone.
    for (const Skin::Influences& influences : m_skin.vertices)
        for (const auto& influence : influences) {
            // Unused slots hold bone 0 with weight 0, and the skeleton need not contain a bone 0.
            if (influence.second == 0) continue;
            const std::int32_t bone = influence.first;
            const bool known = std::any_of(m_skeleton.bones.begin(), m_skeleton.bones.end(),
                                           [bone](const SkeletonBone& b) { return b.id == bone; });
            if (!known)
                throw CTQException("[quarn][skin]: A vertex is weighted to bone " + std::to_string(bone) +
                                   ", which the skeleton does not hold.");
        }
    // Needs the vertex counts from the sub-meshes and the checked skin, so it comes last.
    BuildBlendStreams();
}

void SkinnedMesh::Write(QrnWriter& out, const QrnContext& context) const
{
    Mesh::Write(out, context);
    m_skin.Write(out);
    m_skeleton.Write(out, context);
}

void SkinnedMesh::BuildBlendStreams()
{
    // The skin numbers the vertices of the sub-meshes one after another.
    std::size_t first = 0;
    for (auto& subMesh : SubMeshes()) {
        const std::size_t n = subMesh->GetVertexCount();
        std::vector<float> weights(n * 4, 0.0f), indices(n * 4, 0.0f);
        // With sub-meshes of 100 and 50 vertices, the second one takes skin entries 100 to 149.
        // Vertices beyond the end of the skin keep zero weights and indices.
        for (std::size_t v = 0; v < n && first + v < m_skin.vertices.size(); ++v)
            for (std::size_t i = 0; i < 4; ++i) {
                weights[v * 4 + i] = m_skin.vertices[first + v][i].second;
                indices[v * 4 + i] = float(m_skin.vertices[first + v][i].first);
            }
        subMesh->SetBlendStreams(std::move(weights), std::move(indices));
        first += n;
    }
}

} // namespace quarn
