#pragma once
// A node of the engine's scene graph: a parent, children in insertion order and the scene
// it belongs to. Nodes do not own each other; their owners (scenes, modifiers) do.
#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace quarn {

class Scene;

class SceneObject {
public:
    SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    virtual ~SceneObject();

    // Moves the node and, after it, its children in order to the time in seconds.
    virtual void Animate(float seconds);
    // The node's transformation at a time and its world matrix; the base leaves them as given.
    virtual void GetTransformAt(float seconds, pallomir::gfx::Matrix& out) const;
    virtual void GetWorldMatrix(pallomir::gfx::Matrix& out) const;

    // Throws "Tried to add NULL child..." for a null child, and refuses the node itself or
    // one of its ancestors.
    void AddChild(SceneObject* child);
    void RemoveChild(SceneObject* child);
    SceneObject* GetParent() const { return m_pParent; }
    const std::vector<SceneObject*>& GetChildren() const { return m_children; }
    Scene* GetScene() const { return m_pScene; }
    void SetScene(Scene* scene) { m_pScene = scene; }

private:
    SceneObject* m_pParent = nullptr;
    std::vector<SceneObject*> m_children;
    Scene* m_pScene = nullptr;
};

} // namespace quarn
