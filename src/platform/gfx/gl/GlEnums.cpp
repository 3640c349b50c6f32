/*
 * Turns the device's numeric state values into GL enums with plain switches, and works out how
 * many vertices a draw takes. The functions keep no state and report no errors. A value without a
 * case gets a fallback: a usable setting for blending, comparison, stencil and addressing, but
 * GL_NONE or 0 for primitive types.
 */
#include "platform/gfx/gl/GlEnums.h"

#include "platform/gfx/GfxEnums.h"

namespace pallomir::gfx {

GLenum GlBlendFactor(uint32_t blend)
{
    switch (blend) {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_ONE:
        return GL_ONE;
    case BLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case BLEND_BOTHSRCALPHA:
        return GL_SRC_ALPHA;
    case BLEND_BOTHINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    // This factor and its inverse read the colour set with glBlendColor, so the blend result
    // depends on that state too.
    case BLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case BLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum GlBlendOp(uint32_t op)
{
    switch (op) {
    case BLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    // GL ignores the blend factors for minimum and maximum.
    case BLENDOP_MIN:
        return GL_MIN;
    case BLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum GlCompare(uint32_t func)
{
    switch (func) {
    case CMP_NEVER:
        return GL_NEVER;
    case CMP_LESS:
        return GL_LESS;
    case CMP_EQUAL:
        return GL_EQUAL;
    case CMP_LESSEQUAL:
        return GL_LEQUAL;
    case CMP_GREATER:
        return GL_GREATER;
    case CMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case CMP_GREATEREQUAL:
        return GL_GEQUAL;
    // The fallback lets every fragment pass, so an unlisted value does not hide what is drawn.
    default:
        return GL_ALWAYS;
    }
}

GLenum GlStencilOp(uint32_t op)
{
    switch (op) {
    case STENCILOP_ZERO:
        return GL_ZERO;
    case STENCILOP_REPLACE:
        return GL_REPLACE;
    // The plain names are crossed between the two APIs: GL_INCR clamps, while the device's INCR
    // wraps. With 8 stencil bits, 255 stays 255 under INCRSAT and becomes 0 under INCR.
    case STENCILOP_INCRSAT:
        return GL_INCR;
    case STENCILOP_DECRSAT:
        return GL_DECR;
    case STENCILOP_INVERT:
        return GL_INVERT;
    case STENCILOP_INCR:
        return GL_INCR_WRAP;
    case STENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum GlAddress(uint32_t address, bool mirrorOnceSupported)
{
    switch (address) {
    case TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case TADDRESS_MIRRORONCE:
        // Mirrored repeat agrees with mirror-once for coordinates from -1 to 1; beyond that it
        // goes on repeating instead of holding the edge.
        return mirrorOnceSupported ? GL_MIRROR_CLAMP_TO_EDGE : GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

GLenum GlPrimitive(uint32_t type)
{
    switch (type) {
    case PT_POINTLIST:
        return GL_POINTS;
    case PT_LINELIST:
        return GL_LINES;
    case PT_LINESTRIP:
        return GL_LINE_STRIP;
    case PT_TRIANGLELIST:
        return GL_TRIANGLES;
    case PT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_NONE;
    }
}

// Four triangles take 12 vertices as a list and 6 as a strip or fan, where each triangle after the
// first adds one vertex. Zero primitives still give 1 for a line strip and 2 for a triangle strip
// or fan, and the arithmetic wraps at 32 bits.
uint32_t VertexCount(uint32_t type, uint32_t primitives)
{
    switch (type) {
    case PT_POINTLIST:
        return primitives;
    case PT_LINELIST:
        return primitives * 2;
    case PT_LINESTRIP:
        return primitives + 1;
    case PT_TRIANGLELIST:
        return primitives * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

} // namespace pallomir::gfx
