/*
 * Implements the GL helpers for shader compilation, error draining and scoped texture and
 * pixel-store state. The scope objects do not save the earlier state: their destructors set fixed
 * values, so nested scopes do not restore the outer one.
 */
#include "platform/gfx/gl/GlUtil.h"

#include <type_traits>

namespace pallomir::gfx {

// The public headers of the device hold GL names and enums as unsigned and GL integers as
// int, so that they need no GL declarations.
static_assert(std::is_same_v<GLuint, unsigned> && std::is_same_v<GLenum, unsigned> &&
              std::is_same_v<GLint, int>);

void GlDrainErrors()
{
    // GL may hold several error flags and returns one per call. The limit of 16 ends the loop when
    // glGetError keeps failing, as it can without a current context.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

ScratchTextureBinding::ScratchTextureBinding(GLenum target, GLuint name) : m_target(target)
{
    // The scratch unit stays active after the destructor, so later code must select its own unit
    // before binding.
    glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
    glBindTexture(target, name);
}

ScratchTextureBinding::~ScratchTextureBinding()
{
    glBindTexture(m_target, 0);
}

PixelStoreScope::PixelStoreScope(uint32_t rowLength)
{
    // With GL's default alignment of 4, a 15-byte row would be taken as 16 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowLength));
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(rowLength));
}

PixelStoreScope::~PixelStoreScope()
{
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

GLuint CompileGlsl(GLenum type, const std::string& source, std::string* log)
{
    GLuint object = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(object, 1, &text, nullptr);
    glCompileShader(object);
    GLint ok = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &ok);
    if (ok) return object;
    if (log) {
        GLint length = 0;
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
        std::string text(size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(object, GLsizei(text.size()), nullptr, text.data());
        *log = text.c_str();
    }
    glDeleteShader(object);
    return 0;
}

} // namespace pallomir::gfx
