#pragma once
// The convolution blur on an effect file with (at least) three techniques, taken by their
// place: 0 blurs horizontally, 1 vertically, 2 composites. Each blur pass draws pass 0 of
// its technique into the next of two ping-pong targets and then reads what it drew; the
// last picture is composited onto the destination with the effect's blending.
#include "engine/effects/EffectFilePostProcessor.h"

#include <cstdint>
#include <memory>

namespace quarn {

class HWBlur20 : public EffectFilePostProcessor {
public:
    static constexpr const char* kSecondName = "<post_fx_rt>";
    enum Mode : std::uint32_t { VERTICAL = 1, HORIZONTAL = 2, FULL = 3 };

    // The size is the second target's.
    HWBlur20(std::uint32_t width, std::uint32_t height);
    ~HWBlur20() override;

    void Render(float seconds) override;
    RenderTarget* GetSecondTarget() const { return m_pSecond.get(); }

    int passes = 0;
    bool blendWithLastPass = true;
    std::uint32_t blendOp = 1, srcBlend = 2, destBlend = 2; // ADD, ONE, ONE
    std::uint32_t mode = FULL;

private:
    bool HasThreeTechniques() const;

    std::unique_ptr<RenderTarget> m_pSecond;
    std::uint32_t m_uSecondWidth, m_uSecondHeight;
};

} // namespace quarn
