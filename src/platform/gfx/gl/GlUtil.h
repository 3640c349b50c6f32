#pragma once
// Small GL helpers shared by the device's objects.
#include <cstdint>
#include <epoxy/gl.h>
#include <string>

namespace pallomir::gfx {

// Compiles one GLSL shader object; 0 with the compiler's text in log on failure.
GLuint CompileGlsl(GLenum type, const std::string& source, std::string* log);

// Clears pending GL errors so that the next glGetError speaks of the calls after it.
void GlDrainErrors();

// Uploads and parameter changes go through a texture unit the device never draws with, so
// they do not disturb the stage bindings.
inline constexpr GLuint kScratchTextureUnit = 31;

class ScratchTextureBinding {
public:
    ScratchTextureBinding(GLenum target, GLuint name);
    ~ScratchTextureBinding();
    ScratchTextureBinding(const ScratchTextureBinding&) = delete;
    ScratchTextureBinding& operator=(const ScratchTextureBinding&) = delete;

private:
    GLenum m_target;
};

// Tightly packed client rows of the given width for uploads and readbacks.
class PixelStoreScope {
public:
    explicit PixelStoreScope(uint32_t rowLength);
    ~PixelStoreScope();
    PixelStoreScope(const PixelStoreScope&) = delete;
    PixelStoreScope& operator=(const PixelStoreScope&) = delete;
};

} // namespace pallomir::gfx
