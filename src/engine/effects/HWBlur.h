#pragma once
// The convolution blur (and, with the glare flag, the glare): n horizontal and then n
// vertical passes of four weighted taps, ping-ponged between the scratch target and a
// second target, then the last result composited onto the destination with the material's
// blending. Passes run on the built-in "blur.vsh" constants with the pair the material's
// shader stage names: "glare.vsh", "blur20.vsh" (shader kind 1) or "blur.vsh".
#include "Data/Color.h"
#include "engine/effects/PostProcessingFX.h"

#include <cstdint>
#include <memory>

namespace quarn {

class HWBlur : public PostProcessingFX {
public:
    static constexpr unsigned kStageSlot = 5;
    enum ShaderKind { PS_1_1 = 0, PS_2_0 = 1 };

    // The size is the second target's.
    HWBlur(std::uint32_t width, std::uint32_t height);
    ~HWBlur() override;

    void Render(float seconds) override;

    // The stage's shader name follows the glare flag and the shader kind.
    void SetShaderKind(int kind);
    void SetGlare(bool glare);
    const char* GetStageShaderName() const;

    Material& GetOwnMaterial() const { return *m_pMaterial; }
    RenderTarget* GetSecondTarget() const { return m_pSecond.get(); }

    float weights[8] = {0.25f, 0.25f, 0.25f, 0.25f, 0.125f, 0.125f, 0.125f, 0.125f}; // A to H
    float spreadX = 0.0f, spreadY = 0.0f;
    std::uint8_t alphaBlend = 1;
    Color color{0, 0, 0, 0};
    std::uint16_t passes = 0;

private:
    void UpdateStageShader();
    void BindSource(pallomir::gfx::Texture* texture);

    std::unique_ptr<Material> m_pMaterial;
    std::unique_ptr<RenderTarget> m_pSecond;
    std::uint32_t m_uSecondWidth, m_uSecondHeight;
    std::uint8_t m_byGlare = 0;
    int m_iShaderKind = PS_1_1;
};

} // namespace quarn
