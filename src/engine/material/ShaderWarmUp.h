#pragma once
// Draws built-in pairs once each, with no area and so without changing a pixel, in the
// vertex layout and with the kinds of textures they are drawn with later. The software
// rasteriser compiles a program's machine code at its first draw (tens of milliseconds):
// warmed up while loading, the first frame does not pay for it. Lives for one round of
// draws and leaves the core's default states set.
#include <cstdint>
#include <memory>
#include <vector>

namespace pallomir::gfx {
class Texture;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace quarn {

class Shader;
struct BuiltInShaderInfo;

class ShaderWarmUp {
public:
    // cube: the cube texture bound where a pair samples a cube map (may be null).
    explicit ShaderWarmUp(pallomir::gfx::Texture* cube);
    ~ShaderWarmUp();
    ShaderWarmUp(const ShaderWarmUp&) = delete;
    ShaderWarmUp& operator=(const ShaderWarmUp&) = delete;

    // False when the pair cannot draw (a program the driver refuses to link, or a layout the
    // device does not take); the device's last error says why.
    bool Draw(const BuiltInShaderInfo& info, const Shader& shader);

private:
    void BindTextures(const char* samplers);
    bool BindStreams(const BuiltInShaderInfo& info);

    bool m_bOpenedScene = false;
    std::int64_t m_firstVertex = -1;
    std::unique_ptr<pallomir::gfx::Texture> m_pFlat;
    pallomir::gfx::Texture* m_pCube;
    std::vector<std::unique_ptr<pallomir::gfx::VertexDeclaration>> m_declarations;
};

} // namespace quarn
