#pragma once
// A function of an effect compiled as a texture shader (tx_1_0), filling textures texel by
// texel as D3DX's texture fills do. For every texel of every level the function gets the
// texel's centre as POSITION (0..1 across a 2D texture and, for a volume, across its depth;
// for a cube texture the direction through the texel) and the size of a texel as PSIZE;
// what it returns becomes the texel. It runs on the GPU: each level (cube face, volume
// slice) is drawn into a render target and then written into the texture. The device's
// states are left as they were found.
#include "platform/fx/HlslCompiler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::gfx {
class Device;
class Shader;
class Surface;
class Texture;
} // namespace pallomir::gfx

namespace pallomir::fx {

class TextureShader {
public:
    // `program`: the compiled function; `constants`: its constant registers from c0. Null
    // with a reason when the device refuses the programs.
    static std::unique_ptr<TextureShader> Create(gfx::Device& device, const CompiledShader& program,
                                                 std::vector<float> constants, std::string& error);
    ~TextureShader();
    TextureShader(const TextureShader&) = delete;
    TextureShader& operator=(const TextureShader&) = delete;

    // Fills every level of a 2D or cube texture: a render target, or a texture of 32-bit
    // ARGB texels (A8R8G8B8, X8R8G8B8) that can be locked.
    bool Fill(gfx::Texture& texture, std::string& error);
    // The texels of a volume, 32-bit ARGB, x fastest, then y, then z (the device has no
    // volume textures; the engine uploads them where it keeps them).
    bool FillVolume(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                    std::vector<std::uint32_t>& texels, std::string& error);

private:
    // POSITION = origin + u·across + v·down over the target, PSIZE = texel.
    struct Mapping {
        std::array<float, 4> origin{};
        std::array<float, 4> across{};
        std::array<float, 4> down{};
        std::array<float, 4> texel{};
    };

    TextureShader(gfx::Device& device, std::vector<float> constants);
    // Draws into `target`, a render target of the given size.
    bool Draw(gfx::Surface* target, std::uint32_t width, std::uint32_t height, const Mapping& mapping,
              std::string& error);
    // Draws into a target of its own and reads the texels back.
    bool Render(std::uint32_t width, std::uint32_t height, const Mapping& mapping,
                std::vector<std::uint8_t>& bgra, std::string& error);
    bool Write(gfx::Texture& texture, std::uint32_t face, std::uint32_t level,
               const std::vector<std::uint8_t>& bgra, std::string& error);

    gfx::Device& m_device;
    std::unique_ptr<gfx::Shader> m_vertex;
    std::unique_ptr<gfx::Shader> m_pixel;
    std::vector<float> m_constants;
};

} // namespace pallomir::fx
