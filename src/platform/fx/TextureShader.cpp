/*
 * Fills textures by drawing one quad per level, with a fixed vertex program and the effect
 * function as pixel program. Fill and FillVolume work out a Mapping for each face, level or slice,
 * and Draw turns it into vertex registers and sets up the device. A render-target texture is drawn
 * into directly; other textures and volumes go through Render, which reads a temporary target back
 * as BGRA bytes to be copied into place. After a failure, whatever was filled before it stays.
 */
#include "platform/fx/TextureShader.h"

#include "platform/fx/SavedDeviceState.h"
#include "platform/gfx/Device.h"

#include <cstring>

namespace pallomir::fx {
namespace {

// Registers of the fill's own vertex program: c0 ... c3 the mapping, c4 the shift that
// cancels the device's half-pixel offset, so that each pixel is a texel centre.
constexpr std::uint32_t kVertexRegisters = 5;

const char* const kFillVertexProgram = R"(
in vec4 in_POSITION0;
in vec4 in_TEXCOORD0;
out vec4 v_POSITION0;
out vec4 v_PSIZE0;
void main()
{
    gl_Position = vec4(in_POSITION0.xy + vs_c[4].xy, 0.0, 1.0);
    vec2 uv = in_TEXCOORD0.xy;
    v_POSITION0 = vec4(vs_c[0].xyz + uv.x * vs_c[1].xyz + uv.y * vs_c[2].xyz, 1.0);
    v_PSIZE0 = vs_c[3];
}
)";

// Five floats, 20 bytes, in the order that FVF_XYZ | FVF_TEX1 declares; a change here needs the
// same change in Draw's SetFVF.
struct QuadVertex {
    float x, y, z;
    float u, v;
};

// The cube's faces in the device's order (+X, -X, +Y, -Y, +Z, -Z): the direction to the
// face's centre, and those in which its texels' u and v grow.
struct Face {
    std::array<float, 3> centre, right, down;
};
// Fill indexes this table by face number, so the order must stay. right and down have length 1, so
// a face spans -1 to 1 both ways.
constexpr Face kFaces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                            {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};

// Stops at 1, as a non-square texture runs out of one side first: 64 at level 7 shifts to 0 and
// gives 1.
std::uint32_t LevelSize(std::uint32_t size, std::uint32_t level)
{
    return std::max(1u, size >> level);
}

} // namespace

TextureShader::TextureShader(gfx::Device& device, std::vector<float> constants)
    : m_device(device), m_constants(std::move(constants))
{
}

TextureShader::~TextureShader() = default;

std::unique_ptr<TextureShader> TextureShader::Create(gfx::Device& device, const CompiledShader& program,
                                                     std::vector<float> constants, std::string& error)
{
    std::unique_ptr<TextureShader> shader(new TextureShader(device, std::move(constants)));
    // Rounds up to whole four-float registers with zeros, because Draw hands over size / 4
    // registers: 5 floats become 8, and an empty list stays empty.
    shader->m_constants.resize((shader->m_constants.size() + 3) / 4 * 4, 0.0f);
    shader->m_vertex = device.CreateVertexShader(std::string("#version 330\n") + gfx::kVertexConstantsGlsl +
                                                 kFillVertexProgram);
    shader->m_pixel = device.CreatePixelShader(program.glsl);
    if (!shader->m_vertex || !shader->m_pixel) {
        error = "the device refused the texture shader: " + device.LastError();
        return nullptr;
    }
    return shader;
}

bool TextureShader::Fill(gfx::Texture& texture, std::string& error)
{
    const std::uint32_t faces = texture.IsCube() ? 6 : 1;
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t level = 0; level < texture.LevelCount(); ++level) {
            const std::uint32_t width = LevelSize(texture.Width(), level);
            const std::uint32_t height = LevelSize(texture.Height(), level);
            Mapping mapping;
            if (texture.IsCube()) {
                const Face& f = kFaces[face];
                for (int k = 0; k < 3; ++k) {
                    // u and v run from 0 to 1, so the origin is the face's top left corner and the
                    // steps are doubled. For +X the origin is (1, 1, 1), across (0, 0, -2) and
                    // down (0, -2, 0); u = v = 0.5 gives back the centre (1, 0, 0).
                    mapping.origin[k] = f.centre[k] - f.right[k] - f.down[k];
                    mapping.across[k] = 2 * f.right[k];
                    mapping.down[k] = 2 * f.down[k];
                }
            } else {
                mapping.across = {1, 0, 0, 0};
                mapping.down = {0, 1, 0, 0};
            }
            mapping.texel = {1.0f / width, 1.0f / height, 0, 0};
            if (texture.IsRenderTarget()) { // drawn where it stays
                if (!Draw(texture.GetCubeMapSurface(face, level), width, height, mapping, error))
                    return false;
                continue;
            }
            std::vector<std::uint8_t> bgra;
            if (!Render(width, height, mapping, bgra, error) || !Write(texture, face, level, bgra, error))
                return false;
        }
    return true;
}

bool TextureShader::FillVolume(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                               std::vector<std::uint32_t>& texels, std::string& error)
{
    if (width == 0 || height == 0 || depth == 0) {
        error = "a volume needs a size";
        return false;
    }
    texels.assign(static_cast<size_t>(width) * height * depth, 0);
    for (std::uint32_t z = 0; z < depth; ++z) {
        Mapping mapping;
        // Takes the middle of the slice: with a depth of 4 the slices sit at 0.125, 0.375, 0.625
        // and 0.875.
        mapping.origin = {0, 0, (z + 0.5f) / depth, 0};
        mapping.across = {1, 0, 0, 0};
        mapping.down = {0, 1, 0, 0};
        mapping.texel = {1.0f / width, 1.0f / height, 1.0f / depth, 0};
        std::vector<std::uint8_t> bgra;
        if (!Render(width, height, mapping, bgra, error)) return false;
        // Blue, green, red, alpha in memory is a 32-bit ARGB value on a little-endian machine, so
        // the slice can be copied whole.
        std::memcpy(texels.data() + static_cast<size_t>(z) * width * height, bgra.data(),
                    static_cast<size_t>(width) * height * 4);
    }
    return true;
}

bool TextureShader::Render(std::uint32_t width, std::uint32_t height, const Mapping& mapping,
                           std::vector<std::uint8_t>& bgra, std::string& error)
{
    std::unique_ptr<gfx::Surface> target =
        m_device.CreateRenderTarget(width, height, gfx::TQFMT_A8R8G8B8, gfx::MULTISAMPLE_NONE, 0, false);
    if (!target) {
        error = "could not make a " + std::to_string(width) + " x " + std::to_string(height) +
                " target for a texture fill: " + m_device.LastError();
        return false;
    }
    if (!Draw(target.get(), width, height, mapping, error)) return false;
    if (!gfx::Succeeded(m_device.ReadSurface(target.get(), gfx::ReadbackFormat::Bgra, &bgra))) {
        error = "could not read the texture fill back: " + m_device.LastError();
        return false;
    }
    return true;
}

bool TextureShader::Draw(gfx::Surface* target, std::uint32_t width, std::uint32_t height,
                         const Mapping& mapping, std::string& error)
{
    const auto pixelRegisters = static_cast<std::uint32_t>(m_constants.size() / 4);
    // Made before the first change below, so that it sees the caller's state; it is told how many
    // vertex and pixel registers this draw overwrites.
    SavedDeviceState saved(m_device, kVertexRegisters, pixelRegisters);
    m_device.SetRenderTarget(0, target);
    m_device.SetDepthStencilSurface(nullptr);
    m_device.SetViewport({0, 0, width, height, 0.0f, 1.0f});
    // Zeroing comes first, then the three states for which 0 will not do: a colour write mask of
    // 0, for one, would let nothing reach the target.
    for (const std::uint32_t state : SavedDeviceState::RenderStates())
        m_device.SetRenderState(state, 0);
    m_device.SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    m_device.SetRenderState(gfx::RS_FILLMODE, gfx::FILL_SOLID);
    m_device.SetRenderState(gfx::RS_COLORWRITEENABLE, 0xF);
    m_device.SetVertexShader(m_vertex.get());
    m_device.SetPixelShader(m_pixel.get());
    float registers[kVertexRegisters * 4] = {};
    for (int k = 0; k < 4; ++k) {
        registers[k] = mapping.origin[k];
        registers[4 + k] = mapping.across[k];
        registers[8 + k] = mapping.down[k];
        registers[12 + k] = mapping.texel[k];
    }
    // Clip space is 2 wide, so 1 / width is half a pixel: on a 256-wide target the quad moves left
    // by 1/256 and, with y pointing up, up by 1 / height.
    registers[16] = -1.0f / width;
    registers[17] = 1.0f / height;
    m_device.SetVertexShaderConstantF(0, registers, kVertexRegisters);
    if (pixelRegisters) m_device.SetPixelShaderConstantF(0, m_constants.data(), pixelRegisters);
    // Top left, top right, bottom left, bottom right, which the strip turns into two triangles. v
    // is 0 at the top edge, so the level's first row is the top one.
    const QuadVertex quad[] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    m_device.SetFVF(gfx::FVF_XYZ | gfx::FVF_TEX1);
    if (!gfx::Succeeded(m_device.DrawPrimitiveUP(gfx::PT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)))) {
        error = "the texture fill did not draw: " + m_device.LastError();
        return false;
    }
    return true;
}

bool TextureShader::Write(gfx::Texture& texture, std::uint32_t face, std::uint32_t level,
                          const std::vector<std::uint8_t>& bgra, std::string& error)
{
    const std::uint32_t width = LevelSize(texture.Width(), level);
    const std::uint32_t height = LevelSize(texture.Height(), level);
    if (texture.Format() != gfx::TQFMT_A8R8G8B8 && texture.Format() != gfx::TQFMT_X8R8G8B8) {
        error = "texture fills write 32-bit ARGB texels, not format " + std::to_string(texture.Format());
        return false;
    }
    gfx::LockedRect locked;
    if (!gfx::Succeeded(texture.LockRect(face, level, &locked, nullptr, 0))) {
        error = "could not write the filled texture: " + m_device.LastError();
        return false;
    }
    // Goes row by row because the locked pitch may be larger than width * 4, while bgra is packed
    // tightly.
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                    bgra.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    texture.UnlockRect(face, level);
    return true;
}

} // namespace pallomir::fx
