#pragma once
// What holds a loaded scene for others to reach: the scene modifier offers its scene to the
// export command through it. Null while nothing is loaded.
namespace quarn {

class Scene;

class ISceneSource {
public:
    virtual ~ISceneSource() = default;
    virtual const Scene* GetSceneData() const = 0;
};

} // namespace quarn
