#pragma once
// A mesh of a scene file: a name, the name of its parent mesh, sub-meshes (one material
// each) and the transformation keys that move it. A skinned mesh adds per-vertex bone
// influences and the skeleton of bones whose matrices deform it on the graphics card.
#include "engine/scene/AnimationController.h"
#include "engine/scene/QrnContext.h"
#include "engine/scene/SubMesh.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarn {

class QrnReader;
class QrnWriter;

class Mesh {
public:
    static constexpr std::uint32_t kMaxNameLength = 1024;

    virtual ~Mesh() = default;

    // The mesh record; a name of 1024 bytes or more throws "Could not De-Serialize Mesh.. ".
    virtual void Read(QrnReader& in, QrnContext& context);
    virtual void Write(QrnWriter& out, const QrnContext& context) const;
    virtual bool IsSkinned() const { return false; }

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    bool HasParent() const { return m_bHasParent; }
    const std::string& GetParentName() const { return m_parentName; }
    void SetParentName(const std::string& name) { m_parentName = name, m_bHasParent = !name.empty(); }
    std::vector<std::unique_ptr<SubMesh>>& SubMeshes() { return m_subMeshes; }
    const std::vector<std::unique_ptr<SubMesh>>& SubMeshes() const { return m_subMeshes; }
    AnimationControllerTM& Transformation() { return m_transformation; }
    const AnimationControllerTM& Transformation() const { return m_transformation; }
    std::uint32_t GetFaceCount() const;
    bool HasAnimatedParts() const;

private:
    std::string m_name;
    bool m_bHasParent = false;
    std::string m_parentName;
    std::vector<std::unique_ptr<SubMesh>> m_subMeshes;
    AnimationControllerTM m_transformation;
};

// Up to eight (bone identifier, weight) pairs a vertex.
struct Skin {
    static constexpr int kMaxInfluences = 8;
    using Influences = std::array<std::pair<std::int32_t, float>, kMaxInfluences>;
    std::vector<Influences> vertices;

    void Read(QrnReader& in);
    void Write(QrnWriter& out) const;
};

struct SkeletonBone {
    std::int32_t id = 0;
    AnimationControllerTM keys;
};

struct Skeleton {
    // Bone matrices live in the vertex registers from 64 on, four a bone, up to c255.
    static constexpr std::int32_t kMaxBoneId = 47;
    std::vector<SkeletonBone> bones;

    void Read(QrnReader& in, const QrnContext& context);
    void Write(QrnWriter& out, const QrnContext& context) const;
};

class SkinnedMesh : public Mesh {
public:
    void Read(QrnReader& in, QrnContext& context) override;
    void Write(QrnWriter& out, const QrnContext& context) const override;
    bool IsSkinned() const override { return true; }

    Skin& GetSkin() { return m_skin; }
    const Skin& GetSkin() const { return m_skin; }
    Skeleton& GetSkeleton() { return m_skeleton; }
    const Skeleton& GetSkeleton() const { return m_skeleton; }
    // Gives every sub-mesh its blend streams: the first four pairs of each vertex.
    void BuildBlendStreams();

private:
    Skin m_skin;
    Skeleton m_skeleton;
};

} // namespace quarn
