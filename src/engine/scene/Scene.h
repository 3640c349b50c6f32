#pragma once
// A scene read from a scene file: its materials (in a material manager of its own), cameras,
// lights, meshes and their instances in a hierarchy, and the render queue that draws them.
// The scene owns everything it holds.
#include "DemoSys/IModifierData.h"
#include "engine/material/MaterialManager.h"
#include "engine/renderqueue/Light.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshInstance.h"
#include "engine/scene/QrnContext.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class IScenePostEffect;
class ISceneWatcher;
class QrnReader;
class QrnWriter;
class RenderTarget;

class Scene : public Tolvark::DemoSys::CTQModifierData<Scene> {
public:
    static constexpr std::int32_t kSkinnedMeshFlag = 0x2;

    Scene(std::string fileName, int version);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene record, then the load-all step: materials loaded and bound, the hierarchy
    // built and every part filed in the render queue. No camera throws "Number of cameras
    // in scene is 0! Aborting.".
    void Load(QrnReader& in, QrnContext& context);
    void Save(QrnWriter& out, const QrnContext& context) const;
    // The clone section (only in files above version 25).
    void ReadClones(QrnReader& in);

    // Brings every top-level object and then the active camera to the time.
    void Animate(float seconds);
    // Animates, culls and draws the passes of the render queue.
    void Render(float seconds);

    MaterialManager& Materials() { return m_materials; }
    RenderQueue& Queue() { return m_queue; }
    const std::vector<std::unique_ptr<Camera>>& Cameras() const { return m_cameras; }
    Camera* FindCamera(const std::string& name) const;
    Camera* GetActiveCamera() const { return m_pActiveCamera; }
    void SetActiveCamera(Camera* camera) { m_pActiveCamera = camera; }
    std::vector<Light>& Lights() { return m_lights; }
    const std::vector<Light>& Lights() const { return m_lights; }
    const std::vector<std::unique_ptr<Mesh>>& Meshes() const { return m_meshes; }
    const std::vector<std::unique_ptr<MeshInstance>>& Instances() const { return m_instances; }
    MeshInstance* FindInstance(const std::string& meshName) const;
    // The material names in the manager's order, as the scene writes them.
    std::vector<Material*> MaterialList() const;

    const std::string& GetFileName() const { return m_fileName; }
    int GetVersion() const { return m_iVersion; }
    float GetAnimationLength() const { return m_fAnimationLength; }
    void SetAnimationLength(float seconds) { m_fAnimationLength = seconds; }
    std::uint32_t GetSetting() const { return m_uSetting; }
    void SetSetting(std::uint32_t value) { m_uSetting = value; }
    void SetCulling(bool on) { m_bCulling = on; }
    bool GetCulling() const { return m_bCulling; }
    void SetAlphaSorting(int strategy) { m_iAlphaSorting = strategy; }
    int GetAlphaSorting() const { return m_iAlphaSorting; }
    float GetTime() const { return m_fTime; }

    // The target drawn into; none means the top of the render-target stack (the back buffer
    // when the stack is empty).
    void SetOutputTarget(RenderTarget* target) { m_pOutputTarget = target; }
    RenderTarget* GetOutputTarget() const { return m_pOutputTarget; }
    // Post effects run after the passes in the order added; not owned. Adding one twice
    // keeps one entry.
    void AddPostEffect(IScenePostEffect* effect);
    void RemovePostEffect(IScenePostEffect* effect);
    const std::vector<IScenePostEffect*>& PostEffects() const { return m_postEffects; }
    // Watchers (post effects among them) are told when the scene is destroyed.
    void AddWatcher(ISceneWatcher* watcher);
    void RemoveWatcher(ISceneWatcher* watcher);

    // For tools building a scene in memory: takes a camera, a light or a mesh.
    void AddCamera(std::unique_ptr<Camera> camera);
    void AddMesh(std::unique_ptr<Mesh> mesh);
    void AddMaterial(std::unique_ptr<Material> material);
    // The load-all step on its own (after adding by hand).
    void LoadAll();

private:
    void ReadMeshes(QrnReader& in, QrnContext& context);
    void RenameSkinnedShaders(const Mesh& mesh);
    void Attach(MeshInstance& instance);
    void Cull(float seconds);
    void MakeOutputCurrent();

    std::string m_fileName;
    int m_iVersion;
    MaterialManager m_materials;
    RenderQueue m_queue;
    std::vector<std::unique_ptr<Camera>> m_cameras;
    std::map<std::string, Camera*> m_cameraMap;
    Camera* m_pActiveCamera = nullptr;
    std::vector<Light> m_lights;
    std::vector<std::unique_ptr<Mesh>> m_meshes;
    std::vector<std::unique_ptr<MeshInstance>> m_instances;
    std::vector<MeshInstance*> m_attached;
    float m_fAnimationLength = 0;
    std::uint32_t m_uSetting = 0;
    bool m_bCulling = true;
    int m_iAlphaSorting = RenderQueue::BOUNDING_SPHERE_CENTER;
    float m_fTime = 0;
    RenderTarget* m_pOutputTarget = nullptr;
    std::vector<IScenePostEffect*> m_postEffects;
    std::vector<ISceneWatcher*> m_watchers;
};

} // namespace quarn
