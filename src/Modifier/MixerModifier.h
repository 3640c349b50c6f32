#pragma once
// "Effects\Mixer": the pictures of two render textures combined by an effect file (its
// first technique, INPUT_TEXTURE1 and INPUT_TEXTURE2). A file that cannot be loaded is
// reported in a message box and changes nothing.
#include "Data/CTQFileName.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/AbstractRenderableModifier.h"

#include <memory>

namespace quarn {
class Mixer;
}

class MixerModifier : public quarn::AbstractRenderableModifier<MixerModifier>,
                      public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Effects\\Mixer";

    explicit MixerModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~MixerModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    quarn::IEffect* GetEffect() override;
    quarn::Mixer& GetMixer() const { return *m_pMixer; }
    quarn::IAbstractRenderableModifier* GetInputModifier(unsigned slot) const { return m_pInputs[slot]; }

    // Each slot takes a render texture, which then draws only for the mixer.
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;
    // The inputs first (they draw into the targets the mixer reads), then the mixer.
    bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) override;

private:
    void OnFileName();
    void PassInputs();

    std::unique_ptr<quarn::Mixer> m_pMixer;
    Tolvark::Data::CTQFileName m_CFileName;
    quarn::IAbstractRenderableModifier* m_pInputs[2] = {nullptr, nullptr};
};

using MixerModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<MixerModifier>;
