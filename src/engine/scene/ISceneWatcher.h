#pragma once
// Told when a scene goes away, so that whoever points into it lets go. The scene does not
// own its watchers.
namespace quarn {

class Scene;

class ISceneWatcher {
public:
    virtual ~ISceneWatcher() = default;
    virtual void OnSceneDestroyed(Scene& scene) = 0;
};

} // namespace quarn
