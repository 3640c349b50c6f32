#pragma once
// Textures an effect makes itself: a texture parameter annotated with "function" names a
// function of the effect that is run as a texture shader (tx_1_0) over a texture the engine
// creates from the annotations "ResourceType" ("2D": an A8R8G8B8 texture of "Dimensions",
// under a free name made from the function's; "3D": the engine's word for a cube texture
// with edge Dimensions.x, registered under the parameter's name unless that exists) and
// registers in the texture manager. A function that does not compile is shown to the user
// with the compiler's text and the parameter is left alone.
namespace pallomir::fx {
class Effect;
}

namespace quarn::fx {

class TextureFXParameter;

// Throws CTQException for missing or unreadable dimensions, a texture that cannot be made
// and a fill that fails.
void RunTextureFunction(pallomir::fx::Effect& effect, TextureFXParameter& parameter);

} // namespace quarn::fx
