/*
 * Helpers for GL state shared across the context: one clears pending errors, and two scope objects
 * set texture or pixel-transfer state and reset it when destroyed.
 */
#include "platform/gfx/GlUtil.h"

namespace pallomir::gfx {

void GlDrainErrors()
{
    // Bounded because glGetError can report errors endlessly when no context is current.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

ScratchTextureBinding::ScratchTextureBinding(GLenum target, GLuint name) : m_target(target)
{
    glActiveTexture(GL_TEXTURE0 + kScratchTextureUnit);
    glBindTexture(target, name);
}

ScratchTextureBinding::~ScratchTextureBinding()
{
    glBindTexture(m_target, 0);
}

PixelStoreScope::PixelStoreScope(uint32_t rowLength)
{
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

} // namespace pallomir::gfx
