/*
 * Binds the engine's OpenGL context to the calling thread or unbinds it, looking the context up
 * anew on each call.
 */
#include "shell/CTQCoreDeviceTurn.h"

#include "engine/core/Core.h"

namespace {

pallomir::gfx::GlContext* EngineContext()
{
    // The device is dereferenced, so the core must be initialised before it is asked for.
    quarn::Core& core = quarn::Core::Instance();
    return core.IsInitialised() ? &core.GetDevice()->Context() : nullptr;
}

} // namespace

void CTQCoreDeviceTurn::Acquire()
{
    if (pallomir::gfx::GlContext* context = EngineContext()) context->MakeCurrent();
}

void CTQCoreDeviceTurn::Release()
{
    if (pallomir::gfx::GlContext* context = EngineContext()) context->ReleaseCurrent();
}
