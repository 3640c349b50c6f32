#pragma once
// A post-processing effect described by an effect file: the source (input target or grabbed
// picture) is bound to the parameter with semantic INPUT_TEXTURE, and every pass of the
// selected technique draws the quad once. Loading goes into a fresh material that replaces
// the current one only once it loaded, so a missing or broken file leaves the effect as it
// was.
#include "engine/effects/PostProcessingFX.h"

#include <cstdint>
#include <memory>

namespace quarn::fx {
class FXMaterial;
class FXParameter;
} // namespace quarn::fx

namespace quarn {

class EffectFilePostProcessor : public PostProcessingFX {
public:
    static constexpr const char* kInputTexture = "INPUT_TEXTURE";
    static constexpr const char* kMissingInput =
        "Unexpected: FX postprocessor could not find needed parameter \"INPUT TEXTURE\" on effect.";

    EffectFilePostProcessor(std::uint32_t width, std::uint32_t height);
    ~EffectFilePostProcessor() override;

    // Throws the material's CTQException when the file cannot be loaded; nothing changes then.
    void LoadEffect(const Tolvark::Data::CTQString& fileName);
    bool IsEffectLoaded() const;
    fx::FXMaterial& GetFXMaterial() const { return *m_pFX; }

    // The parameter the source is bound to (by semantic or by name).
    bool IsInputTexture(const fx::FXParameter& parameter) const;

    // False when the loaded effect has nowhere to bind an input target.
    bool AcceptsInput() const;

    // The technique drawn, by its place in the effect's list.
    void SetTechniqueIndex(int index) { m_iTechnique = index; }
    int GetTechniqueIndex() const { return m_iTechnique; }

    // Also binds the input's texture; throws kMissingInput when the loaded effect has no
    // INPUT_TEXTURE.
    void SetInput(RenderTarget* input) override;
    void Render(float seconds) override;

protected:
    // The parameter with the semantic (any letter case), else the one with that name; -1.
    int FindBound(const char* name) const;
    // INPUT_TEXTURE and its size and texel-offset values, and the viewport offsets.
    void BindSource(const Source& source);
    // Stream, FVF and depth writing for the quad passes.
    void PrepareQuad();
    // Begin, every pass of the current technique (all when onlyFirst is false), End.
    void DrawPasses(float seconds, bool onlyFirst, const char* logTag);

private:
    std::unique_ptr<fx::FXMaterial> m_pFX;
    int m_iTechnique = 0;
};

} // namespace quarn
