#pragma once
// Starts the engine core for a benchmark: an offscreen device of the given size with a
// depth-stencil buffer, on Mesa's software rasteriser so that figures compare across
// machines. The aspect ratio the core letterboxes to is the one the demos use.
#include "engine/core/Core.h"

#include <cstdint>
#include <cstdlib>

namespace pallomir::bench {

inline bool StartOffscreenCore(std::uint32_t width, std::uint32_t height, quarn::D3DFORMAT backBufferFormat)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    quarn::D3DPresentParameters parameters;
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = backBufferFormat;
    parameters.EnableAutoDepthStencil = true;
    parameters.AutoDepthStencilFormat = quarn::TQFMT_D24S8;
    quarn::Core& core = quarn::Core::Instance();
    core.SetAspectRatio(1.6f);
    return core.TQInit(nullptr, parameters) == quarn::S_OK;
}

} // namespace pallomir::bench
