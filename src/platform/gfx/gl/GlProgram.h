#pragma once
// A linked vertex + pixel program with the locations of the uniforms the device feeds and
// the generation of the values it last received, so unchanged values are not sent again.
#include <cstdint>
#include <epoxy/gl.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pallomir::gfx {

struct GlProgram {
    ~GlProgram();

    // Links the two shader objects; null with the linker's text in log on failure.
    // Samplers named pm_s<n> read stage n; others are bound by the given names.
    using SamplerNames = std::vector<std::pair<std::string, int>>;
    static std::unique_ptr<GlProgram> Link(GLuint vertex, GLuint pixel, const SamplerNames& samplers,
                                           std::string* log);

    GLuint name = 0;
    GLint posFix = -1;
    GLint alphaTest = -1;
    GLint viewport = -1;
    // Fixed-function uniforms (absent, -1, in programs that do not use them).
    GLint worldViewProj = -1;
    GLint worldView = -1;
    GLint normalMatrix = -1;
    GLint texMatrix = -1;
    GLint material = -1;
    GLint globalAmbient = -1;
    GLint lights = -1;
    GLint textureFactor = -1;
    GLint stageConstant = -1;
    GLint fog = -1;
    GLint fogColor = -1;
    GLint pointParams = -1;
    GLint pointScale = -1;

    uint64_t posFixGeneration = ~0ull;
    uint64_t alphaGeneration = ~0ull;
    uint64_t fixedGeneration = ~0ull;
};

} // namespace pallomir::gfx
