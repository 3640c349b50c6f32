#pragma once
// Something a scene applies after its own passes, with the scene's camera still set: the
// per-mesh motion blur is one. The scene does not own its post effects.
#include "engine/scene/ISceneWatcher.h"

namespace quarn {

class IScenePostEffect : public ISceneWatcher {
public:
    virtual ~IScenePostEffect() = default;
    // Called once per frame at the scene time in seconds, after pass 6.
    virtual void ApplyToScene(Scene& scene, float seconds) = 0;
};

} // namespace quarn
