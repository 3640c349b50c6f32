/*
 * Computes the four sample offsets of one blur pass, along V for VERTICAL and along U otherwise,
 * and loads them with the projection, weights and colour into shader constants.
 */
#include "engine/material/BlurShader.h"

#include "engine/core/Core.h"

namespace quarn {

void BlurShader::ApplyConstants() const
{
    // Both source sizes are divisors and must not be zero.
    const float du = 1.0f / sourceWidth;
    const float dv = 1.0f / sourceHeight;
    // Offsets are measured from the texel centre, so every tap reads whole texels.
    const float baseU = du / 2.0f;
    const float baseV = dv / 2.0f;
    float taps[4][4] = {};
    if (phase == VERTICAL) {
        const float g = spreadY * dv;
        // With sourceHeight 100 and spreadY 1, dv and g are 0.01, giving -0.02, -0.03, 0.02 and
        // 0.03.
        const float offsets[4] = {-(dv + g), -(2.0f * dv + g), dv + g, 2.0f * dv + g};
        for (int k = 0; k < 4; ++k) {
            taps[k][0] = baseU;
            taps[k][1] = baseV + offsets[k];
        }
    } else {
        const float g = spreadX * du;
        const float offsets[4] = {-(du + g), -(2.0f * du + g), du + g, 2.0f * du + g};
        for (int k = 0; k < 4; ++k) {
            taps[k][0] = baseU + offsets[k];
            taps[k][1] = baseV;
        }
    }
    Core& core = Core::Instance();
    core.TQSetVSConstantFloat(0, &taps[0][0], 4);
    // The taps fill registers 0 to 3, so the matrix starts at 4.
    core.TQSetVSConstantFloat(4, &core.GetProjection().m[0][0], 4);
    float pixel[5][4];
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            pixel[k][c] = weights[k];
    pixel[4][0] = color.r;
    pixel[4][1] = color.g;
    pixel[4][2] = color.b;
    pixel[4][3] = color.a;
    core.TQSetPSConstantFloat(0, &pixel[0][0], 5);
}

} // namespace quarn
