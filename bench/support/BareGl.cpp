/*
 * Wraps the raw OpenGL objects a benchmark needs to draw without the engine: a linked program, an
 * offscreen target, a quad and a texture. Everything is created in the context current at the
 * time, and the destructors need that context to be current still. Construction leaves objects
 * bound, and the Bind methods select them again later; viewport, program and draw calls are up to
 * the caller. The program and the texture are returned as bare names, which the caller must
 * delete.
 */
#include "support/BareGl.h"

#include <epoxy/gl.h>
#include <utility>

namespace pallomir::bench {

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource)
{
    const GLuint program = glCreateProgram();
    for (auto [type, text] :
         {std::pair{GL_VERTEX_SHADER, vertexSource}, std::pair{GL_FRAGMENT_SHADER, fragmentSource}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // The shader is only marked for deletion while attached; GL frees it together with the
        // program.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

Framebuffer::Framebuffer(int width, int height, bool withDepth)
{
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    if (withDepth) {
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        // Depth and stencil share one buffer, hence the combined attachment point below.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    }
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    if (withDepth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
}

Framebuffer::~Framebuffer()
{
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteRenderbuffers(1, &m_colour);
    // The depth buffer exists only if it was asked for.
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
}

void Framebuffer::Bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
}

QuadVertexArray::QuadVertexArray()
{
    // Each vertex is x, y, u, v, in triangle strip order: top left, top right, bottom left, bottom
    // right. The top edge has v = 0, so the first row of a picture appears at the top.
    const float quad[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    // Texture coordinates start 8 bytes into each 16-byte vertex, after two floats of position.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
}

QuadVertexArray::~QuadVertexArray()
{
    glDeleteVertexArrays(1, &m_vao);
    glDeleteBuffers(1, &m_vbo);
}

void QuadVertexArray::Bind() const
{
    glBindVertexArray(m_vao);
}

unsigned CreatePictureTexture(unsigned size, const std::vector<std::uint32_t>& texels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Reads size × size texels, so the vector must hold at least that many. On a little-endian
    // machine each is 0xAARRGGBB.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(size), GLsizei(size), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texels.data());
    // With just level 0 uploaded, the default minifying filter, which expects mipmaps, would leave
    // the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

} // namespace pallomir::bench
