#pragma once
// The side of an effect material that the render queue drives: its effect with passes.
// Effect materials implement it; the queue finds it on the materials of its effect group.
#include "platform/gfx/GfxTypes.h"

#include <vector>

namespace quarn {

struct Light;

class IEffectMaterial {
public:
    virtual ~IEffectMaterial() = default;

    virtual bool IsEffectLoaded() const = 0;
    // Sets the parameters and the current technique, and starts the effect with the
    // lights, the camera position and the time bound; the number of passes, 0 on failure.
    virtual unsigned BeginEffect(const std::vector<Light>& lights, const pallomir::gfx::Vector3& camera,
                                 float seconds) = 0;
    virtual bool BeginPass(unsigned pass) = 0;
    // The matrices of the item about to be drawn, committed before it draws.
    virtual void SetObjectMatrices(const pallomir::gfx::Matrix& world, const pallomir::gfx::Matrix& view,
                                   const pallomir::gfx::Matrix& projection) = 0;
    virtual void CommitChanges() = 0;
    virtual bool EndPass() = 0;
    virtual void EndEffect() = 0;
};

} // namespace quarn
