/*
 * Draws built-in shader pairs with degenerate triangles under the states, layout and textures of
 * their pass. The constructor prepares what the draws share: a small flat texture, an open scene
 * and three zero vertices in the core's static streams. Each Draw then binds the input, sets pass
 * states and textures, applies the pair and draws one triangle. The destructor unbinds everything
 * before the texture and the declarations owned here are freed.
 */
#include "engine/material/ShaderWarmUp.h"

#include "engine/core/Core.h"
#include "engine/material/BuiltInShaderTable.h"
#include "engine/material/Shader.h"
#include "engine/material/ShaderStage.h"

#include <cstring>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

// Sampling as a texture of the manager is set up when a stage binds it.
void SetSamplerStates(Core& core, std::uint32_t stage)
{
    core.TQSetSamplerState(stage, gfx::SAMP_ADDRESSU, gfx::TADDRESS_WRAP);
    core.TQSetSamplerState(stage, gfx::SAMP_ADDRESSV, gfx::TADDRESS_WRAP);
    core.TQSetSamplerState(stage, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    core.TQSetSamplerState(stage, gfx::SAMP_MINFILTER, gfx::TEXF_ANISOTROPIC);
    core.TQSetSamplerState(stage, gfx::SAMP_MIPFILTER, gfx::TEXF_LINEAR);
    core.TQSetSamplerState(stage, gfx::SAMP_MAXANISOTROPY, 4);
}

// The states of the pass a pair serves: the rasteriser compiles its pixel code per depth
// and blending state.
void SetPassStates(Core& core, ShaderPass pass)
{
    // Starting from the defaults keeps one pair's pass from leaking into the next.
    core.TQSetDefaultStates();
    if (pass == ShaderPass::Other) return;
    core.TQSetRenderState(gfx::RS_ZFUNC, pass == ShaderPass::Ambient ? gfx::CMP_LESS : gfx::CMP_LESSEQUAL);
    // A per-light pass adds onto the colour already there (one plus one) without writing depth; an
    // alpha pass mixes by source alpha. For the other passes the blend factors set below have no
    // effect, as blending is off.
    const bool blended = pass == ShaderPass::PerLight || pass == ShaderPass::Alpha;
    core.TQSetRenderState(gfx::RS_ZWRITEENABLE, pass == ShaderPass::PerLight ? 0 : 1);
    core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, blended ? 1 : 0);
    core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
    core.TQSetRenderState(gfx::RS_SRCBLEND, pass == ShaderPass::Alpha ? gfx::BLEND_SRCALPHA : gfx::BLEND_ONE);
    core.TQSetRenderState(gfx::RS_DESTBLEND,
                          pass == ShaderPass::Alpha ? gfx::BLEND_INVSRCALPHA : gfx::BLEND_ONE);
}

} // namespace

ShaderWarmUp::ShaderWarmUp(gfx::Texture* cube) : m_pCube(cube)
{
    Core& core = Core::Instance();
    m_pFlat = core.TQCreateTexture(4, 4, 0, gfx::TQFMT_A8R8G8B8);
    // True only if the scene was begun here, so that the destructor does not end a scene the
    // caller had open.
    m_bOpenedScene = !core.IsInScene() && core.TQBeginRender(false) >= 0;
    if (VertexStreamSet* streams = core.GetStaticStreams()) {
        // Three vertices at one point: a triangle without area.
        static const std::uint8_t zeros[16 * 3] = {};
        // Each stream reads from the same zeros: 48 bytes cover three vertices of the widest
        // element in the factory's layouts, four floats of 16 bytes.
        const void* arrays[VertexStreamSet::kStreams];
        for (const void*& array : arrays)
            array = zeros;
        // A negative index, also the initial value when there are no static streams, makes
        // BindStreams refuse pairs that need a declaration.
        m_firstVertex = streams->Append(arrays, 3);
    }
}

ShaderWarmUp::~ShaderWarmUp()
{
    Core& core = Core::Instance();
    // Members are destroyed after this body runs, so the flat texture and the declarations must be
    // unbound here while they still exist.
    core.TQSetVertexShader(nullptr);
    core.TQSetPixelShader(nullptr);
    core.TQSetVertexDeclaration(nullptr);
    for (std::uint32_t stage = 0; stage < ShaderStage::kDeviceStages; ++stage) {
        core.TQSetTexture(stage, nullptr);
        core.TQSetStreamSource(stage, nullptr, 0);
    }
    core.TQSetDefaultStates();
    if (m_bOpenedScene) core.TQEndRender(false, nullptr);
}

void ShaderWarmUp::BindTextures(const char* samplers)
{
    Core& core = Core::Instance();
    // The string holds one character per texture stage: "2C" puts the flat texture in stage 0 and
    // the cube in stage 1, and leaves stages 2 to 7 disabled. A character other than these two
    // binds no texture.
    const std::uint32_t count = std::uint32_t(std::strlen(samplers));
    // The stage operations of a material whose layers hold these textures.
    ShaderStage layers;
    layers.SetLayerCount(count);
    layers.ApplyOperations();
    for (std::uint32_t stage = 0; stage < count; ++stage) {
        gfx::Texture* texture = samplers[stage] == 'C'   ? m_pCube
                                : samplers[stage] == '2' ? m_pFlat.get()
                                                         : nullptr;
        core.TQSetTexture(stage, texture);
        SetSamplerStates(core, stage);
        core.TQSetTextureStageState(stage, gfx::TSS_TEXCOORDINDEX, stage);
    }
}

bool ShaderWarmUp::BindStreams(const BuiltInShaderInfo& info)
{
    Core& core = Core::Instance();
    // A pair with a vertex format code needs no streams, as Draw hands its vertices over from
    // memory.
    if (info.fvf) return core.TQSetFVF(info.fvf) >= 0;
    VertexStreamSet* streams = core.GetStaticStreams();
    if (!streams || m_firstVertex < 0) return false;
    const VertexLayout layout = VertexDeclarationFactory::Create(info.inputs);
    // The declaration stays in the list until this object goes, because it remains bound after the
    // draw.
    m_declarations.push_back(core.GetDevice()->CreateVertexDeclaration(layout.elements.data()));
    if (!m_declarations.back() || core.TQSetVertexDeclaration(m_declarations.back().get()) < 0) return false;
    // The list also contains the closing end marker; the range check keeps an element without a
    // real stream from indexing the size table.
    for (const gfx::VertexElement& element : layout.elements)
        if (element.stream < VertexStreamSet::kStreams)
            core.TQSetStreamSource(element.stream, streams->Buffer(element.stream),
                                   VertexStreamSet::kElementSizes[element.stream]);
    return true;
}

bool ShaderWarmUp::Draw(const BuiltInShaderInfo& info, const Shader& shader)
{
    Core& core = Core::Instance();
    gfx::Device* device = core.GetDevice();
    if (!device || !BindStreams(info)) return false;
    SetPassStates(core, info.pass);
    BindTextures(info.samplers);
    shader.Apply();
    // The draw calls below go straight to the device, not through the core, so the states set
    // through the core are flushed first.
    core.TQFlushStates();
    if (info.fvf) {
        // Room for three vertices of up to 8 floats, 32 bytes each; the stride comes from the
        // format code.
        const float vertices[3][8] = {};
        const gfx::HResult drawn =
            device->DrawPrimitiveUP(gfx::PT_TRIANGLELIST, 1, vertices, gfx::FvfVertexSize(info.fvf));
        core.TQSetStreamSource(0, nullptr, 0);
        return drawn >= 0;
    }
    return device->DrawPrimitive(gfx::PT_TRIANGLELIST, std::uint32_t(m_firstVertex), 1) >= 0;
}

} // namespace quarn
