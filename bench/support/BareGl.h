#pragma once
// What the bare OpenGL baselines of the benchmarks share: a program linked from two
// sources, and an offscreen framebuffer of their own. Both release their GL objects.
// GL names are held as unsigned (what GLuint is), so this header needs no GL declarations.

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

} // namespace pallomir::bench
