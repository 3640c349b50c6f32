#pragma once
// What the bare OpenGL baselines of the benchmarks share: a program linked from two
// sources, an offscreen framebuffer of their own, a full-screen quad and a picture texture.
// Each releases its GL objects.
// GL names are held as unsigned (what GLuint is), so this header needs no GL declarations.

#include <cstdint>
#include <vector>

namespace pallomir::bench {

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource);

class Framebuffer {
public:
    Framebuffer(int width, int height, bool withDepth);
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
    ~Framebuffer();
    void Bind() const;

private:
    unsigned m_fbo = 0, m_colour = 0, m_depth = 0;
};

// The clip-space quad as a four-vertex triangle strip: position (attribute 0) and texture
// coordinate (attribute 1) pairs in a vertex array of its own.
class QuadVertexArray {
public:
    QuadVertexArray();
    QuadVertexArray(const QuadVertexArray&) = delete;
    QuadVertexArray& operator=(const QuadVertexArray&) = delete;
    ~QuadVertexArray();
    void Bind() const;

private:
    unsigned m_vao = 0, m_vbo = 0;
};

// A size x size RGBA texture, linearly filtered, from texels in the device's ARGB order,
// row by row; the caller deletes it.
unsigned CreatePictureTexture(unsigned size, const std::vector<std::uint32_t>& texels);

} // namespace pallomir::bench
