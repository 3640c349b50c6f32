#pragma once
// Translation of the device's state values to GL enums.
#include <cstdint>
#include <epoxy/gl.h>

namespace pallomir::gfx {

GLenum GlBlendFactor(uint32_t blend);
GLenum GlBlendOp(uint32_t op);
GLenum GlCompare(uint32_t func);
GLenum GlStencilOp(uint32_t op);
GLenum GlAddress(uint32_t address, bool mirrorOnceSupported);
GLenum GlPrimitive(uint32_t type);
// True for the primitive types the device draws (GL_POINTS is 0, so GlPrimitive cannot tell).
inline bool ValidPrimitive(uint32_t type)
{
    return type >= 1 && type <= 6;
}
// Vertices that a number of primitives of that type take.
uint32_t VertexCount(uint32_t type, uint32_t primitives);

} // namespace pallomir::gfx
