#pragma once
// The "blur.vsh" pair with the constants of one pass of the convolution blur: four taps
// along one axis at -(1 + spread), -(2 + spread), +(1 + spread) and +(2 + spread) texels
// from each texel centre, weighted w0 to w3. The blur effects set the fields and apply the
// constants before each draw; "blur20.vsh" and "glare.vsh" read the same registers.
#include "Data/Color.h"
#include "engine/material/Shader.h"

namespace quarn {

class BlurShader : public Shader {
public:
    enum Phase { HORIZONTAL = 0, VERTICAL = 1 };

    using Shader::Shader;

    // Vertex c0-c3: the four tap offsets of the phase in texture coordinates; c4-c7: the
    // core's projection matrix, one row a register; pixel c0-c3: the weights, each in all
    // four components; pixel c4: the colour.
    void ApplyConstants() const;

    float sourceWidth = 1.0f;
    float sourceHeight = 1.0f;
    float weights[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    float spreadX = 0.0f;
    float spreadY = 0.0f;
    Color color{0, 0, 0, 0};
    int phase = HORIZONTAL;
};

} // namespace quarn
