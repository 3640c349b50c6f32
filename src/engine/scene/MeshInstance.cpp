/*
 * Places a mesh in a scene and answers what the render queue asks of its parts: world matrix, sort
 * depth, triangles and drawing. The constructor builds one part per sub-mesh and, for a skinned
 * mesh, one child bone per skeleton bone with its own copy of the keys. Parts refer back to their
 * instance and to the mesh's sub-meshes without owning them, so the mesh must outlive the
 * instance.
 */
#include "engine/scene/MeshInstance.h"

#include "engine/core/Core.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/scene/Mesh.h"

#include <cfloat>

namespace gfx = pallomir::gfx;

namespace quarn {

const gfx::Matrix& SubMeshInstance::GetRenderWorld() const
{
    return m_owner.World();
}

void SubMeshInstance::Draw(float seconds)
{
    m_subMesh.SetTime(seconds);
    // Skinned instances share the same vertex registers, so the bones are loaded again before each
    // draw; otherwise the part could take the pose of the instance drawn before it.
    if (m_subMesh.IsSkinned()) m_owner.LoadBoneConstants();
    m_subMesh.Draw();
}

void SubMeshInstance::DrawTriangle(std::uint32_t index)
{
    if (m_subMesh.IsSkinned()) m_owner.LoadBoneConstants();
    m_subMesh.Draw(index);
}

Tolvark::Data::CTQString SubMeshInstance::GetRenderName() const
{
    return m_owner.GetMesh().GetName() + "/" + m_subMesh.GetMaterialName();
}

float SubMeshInstance::SortDepth(int strategy, const gfx::Matrix& worldView, float seconds) const
{
    if (strategy == RenderQueue::FURTHEST_POINT || strategy == RenderQueue::NEAREST_POINT) {
        const std::vector<float> positions = m_subMesh.PositionsAt(seconds);
        // The furthest depth starts at 0 and so never falls below it, even when the transformed z
        // values are all negative. The nearest starts at FLT_MAX, which is also the result for a
        // part without positions.
        float depth = strategy == RenderQueue::FURTHEST_POINT ? 0.0f : FLT_MAX;
        for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
            const float z =
                math::TransformPoint({positions[i], positions[i + 1], positions[i + 2]}, worldView).z;
            depth = strategy == RenderQueue::FURTHEST_POINT ? std::max(depth, z) : std::min(depth, z);
        }
        return depth;
    }
    gfx::Vector3 centre, reference;
    float radius = 0;
    // Without vertices there is nothing to see: the part sorts as if at the object's origin.
    if (!m_subMesh.BoundingSphere(0.0f, centre, radius, reference))
        return math::TransformPoint({}, worldView).z;
    return math::TransformPoint(strategy == RenderQueue::BOUNDING_SPHERE_CENTER ? centre : reference,
                                worldView)
        .z;
}

std::uint32_t SubMeshInstance::GetTriangleCount() const
{
    return std::uint32_t(m_subMesh.Indices().size() / 3);
}

gfx::Vector3 SubMeshInstance::GetTriangleCentre(std::uint32_t index) const
{
    const auto& indices = m_subMesh.Indices();
    // Triangle 2 uses indices 6 to 8, so at least nine are needed. An index out of range, or a
    // part without frames, gives the zero vector.
    if (m_subMesh.Frames().empty() || std::size_t(index) * 3 + 2 >= indices.size()) return {};
    // The centre comes from the first frame, whatever time is being drawn.
    const std::vector<float>& p = m_subMesh.Frames()[0].positions;
    gfx::Vector3 sum;
    for (int k = 0; k < 3; ++k) {
        const std::size_t v = indices[std::size_t(index) * 3 + std::size_t(k)];
        sum = math::Add(sum, {p[v * 3], p[v * 3 + 1], p[v * 3 + 2]});
    }
    return math::Scale(sum, 1.0f / 3.0f);
}

MeshInstance::MeshInstance(Mesh& mesh) : m_mesh(mesh)
{
    Transformation() = mesh.Transformation();
    for (auto& subMesh : mesh.SubMeshes())
        m_parts.push_back(std::make_unique<SubMeshInstance>(*this, *subMesh));
    if (auto* skinned = dynamic_cast<SkinnedMesh*>(&mesh))
        for (const SkeletonBone& source : skinned->GetSkeleton().bones) {
            auto bone = std::make_unique<Bone>(source.id);
            bone->Transformation() = source.keys;
            // The child link is a plain pointer, while m_bones owns the bone.
            AddChild(bone.get());
            m_bones.push_back(std::move(bone));
        }
}

MeshInstance::~MeshInstance()
{
    // Unlinked while the bones still exist: m_bones is destroyed before the base class, which
    // would otherwise be left with pointers to dead children.
    for (auto& bone : m_bones)
        RemoveChild(bone.get());
}

void MeshInstance::LoadBoneConstants() const
{
    Core& core = Core::Instance();
    for (const auto& bone : m_bones) {
        const gfx::Matrix transposed = math::Transpose(bone->World());
        // A matrix fills four registers, so bone 5 goes to 64 + 20 = 84 up to 87.
        core.TQSetVSConstantFloat(64 + 4 * std::uint32_t(bone->GetId()), &transposed.m[0][0], 4);
    }
}

} // namespace quarn
