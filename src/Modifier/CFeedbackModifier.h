/*
 * Declares a modifier whose parameter members hold the values while private handlers copy them
 * into the effect. The effect class is only forward-declared, so code using GetFeedback's result
 * needs the engine header too.
 */
#pragma once
// "Effects\Feedback": the render texture's picture with a fading (and optionally growing)
// trail of its past frames.
#include "Data/TQValueTypes.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/EffectModifier.h"

namespace quarn {
class Feedback;
}

class CFeedbackModifier : public quarn::EffectModifier<CFeedbackModifier> {
public:
    static constexpr const char* kTypeName = "Effects\\Feedback";

    explicit CFeedbackModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CFeedbackModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    quarn::Feedback& GetFeedback() const;

private:
    void OnAlpha();
    void OnZoomStep();
    void OnZoom();

    // These starting values reach the effect through the handler calls in the constructor.
    Tolvark::Data::CTQFloat m_CAlphaStep{0.98f};
    Tolvark::Data::CTQFloat m_CZoomStep{0.01f};
    Tolvark::Data::CTQBool m_CZoom{false};
};

using CFeedbackModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CFeedbackModifier>;
