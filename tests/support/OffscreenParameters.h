#pragma once
// Present parameters of a small offscreen back buffer with depth and stencil, as the
// rendering tests start the engine with.
#include "engine/core/D3DPresentParameters.h"

#include <cstdint>

namespace pallomir::test {

inline quarn::D3DPresentParameters OffscreenParameters(std::uint32_t width, std::uint32_t height,
                                                       quarn::D3DFORMAT format = quarn::TQFMT_A8R8G8B8)
{
    quarn::D3DPresentParameters parameters;
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = format;
    parameters.EnableAutoDepthStencil = true;
    parameters.AutoDepthStencilFormat = quarn::TQFMT_D24S8;
    return parameters;
}

} // namespace pallomir::test
