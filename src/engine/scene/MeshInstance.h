#pragma once
// A mesh placed in a scene: an animated object with one drawable part a sub-mesh, and for
// a skinned mesh one bone object a skeleton bone (children of the instance, so that the
// skeleton follows it). The parts are what the render queue files and draws.
#include "DemoSys/IModifierData.h"
#include "engine/renderqueue/RenderItem.h"
#include "engine/scene/Animated.h"

#include <memory>
#include <vector>

namespace quarn {

class Mesh;
class MeshInstance;
class SubMesh;

class SubMeshInstance : public RenderItem, public Tolvark::DemoSys::CTQModifierData<SubMeshInstance> {
public:
    SubMeshInstance(MeshInstance& owner, SubMesh& subMesh) : m_owner(owner), m_subMesh(subMesh) {}

    Material* GetRenderMaterial() const override { return m_pMaterial; }
    void SetMaterial(Material* material) { m_pMaterial = material; }
    bool IsDrawable() const override { return m_bVisible && m_bInView; }
    const pallomir::gfx::Matrix& GetRenderWorld() const override;
    void Draw(float seconds) override;
    Tolvark::Data::CTQString GetRenderName() const override;
    const void* GetRenderOwner() const override { return &m_owner; }
    float SortDepth(int strategy, const pallomir::gfx::Matrix& worldView, float seconds) const override;
    std::uint32_t GetTriangleCount() const override;
    pallomir::gfx::Vector3 GetTriangleCentre(std::uint32_t index) const override;
    void DrawTriangle(std::uint32_t index) override;

    SubMesh& GetSubMesh() const { return m_subMesh; }
    MeshInstance& GetOwner() const { return m_owner; }
    void SetVisible(bool on) { m_bVisible = on; }
    bool IsVisible() const { return m_bVisible; }
    // Cleared by view culling for the frame.
    void SetInView(bool on) { m_bInView = on; }
    std::int32_t alphaId = 0;
    // The mesh instance modifier connected to the owner, or null.
    Tolvark::DemoSys::IModifier* partModifier = nullptr;

private:
    MeshInstance& m_owner;
    SubMesh& m_subMesh;
    Material* m_pMaterial = nullptr;
    bool m_bVisible = true;
    bool m_bInView = true;
};

class MeshInstance : public Animated, public Tolvark::DemoSys::CTQModifierData<MeshInstance> {
public:
    explicit MeshInstance(Mesh& mesh);
    ~MeshInstance() override;

    Mesh& GetMesh() const { return m_mesh; }
    std::vector<std::unique_ptr<SubMeshInstance>>& Parts() { return m_parts; }
    const std::vector<std::unique_ptr<Bone>>& Bones() const { return m_bones; }
    // Each bone's world matrix, transposed, into the vertex registers from 64 + 4 × id.
    void LoadBoneConstants() const;

    // The mesh instance modifier connected to this instance, or null.
    Tolvark::DemoSys::IModifier* partModifier = nullptr;
    bool castShadows = false;
    // Hidden instances keep their place in the queue; their parts are not drawn.
    void SetVisible(bool on) { m_bVisible = on; }
    bool IsVisible() const { return m_bVisible; }

private:
    Mesh& m_mesh;
    std::vector<std::unique_ptr<SubMeshInstance>> m_parts;
    std::vector<std::unique_ptr<Bone>> m_bones;
    bool m_bVisible = true;
};

} // namespace quarn
