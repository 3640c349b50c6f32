#pragma once
// A white quad over the whole target in clip space, with texture coordinates 0..1 from the
// top-left corner: what the effect and program tests draw.
#include "GfxTestSupport.h"

namespace pallomir::fx::test {

// The device's result of drawing it.
inline gfx::HResult DrawFullQuad(gfx::Device& device)
{
    using gfx::test::LVertex;
    const LVertex quad[] = {{-1, 1, 0, 0xFFFFFFFF, 0, 0},
                            {1, 1, 0, 0xFFFFFFFF, 1, 0},
                            {-1, -1, 0, 0xFFFFFFFF, 0, 1},
                            {1, -1, 0, 0xFFFFFFFF, 1, 1}};
    device.SetFVF(gfx::test::kLFvf);
    return device.DrawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, quad, sizeof(LVertex));
}

} // namespace pallomir::fx::test
