/*
 * Forwards three parameters to the feedback effect that the constructor creates and hands to the
 * base. Each parameter has its own handler, which writes just that value.
 */
#include "Modifier/CFeedbackModifier.h"

#include "engine/effects/Feedback.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

CFeedbackModifier::CFeedbackModifier(IEntityFactory* factory)
    : EffectModifier(factory, std::make_unique<quarn::Feedback>())
{
    using Self = CFeedbackModifier;
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    parameters->Add(new CTQParam(&m_CAlphaStep, "Alpha step", TQOnChange(this, &Self::OnAlpha), "[0.0,1.0]"));
    parameters->Add(
        new CTQParam(&m_CZoomStep, "Zoom step", TQOnChange(this, &Self::OnZoomStep), "[0.0,1.0]"));
    parameters->Add(new CTQParam(&m_CZoom, "Zoom enabled", TQOnChange(this, &Self::OnZoom)));
    // The defaults are pushed by hand, since no parameter has been edited yet and the effect would
    // otherwise start with its own values.
    OnAlpha();
    OnZoomStep();
    OnZoom();
}

CFeedbackModifier::~CFeedbackModifier() = default;

const CTQString& CFeedbackModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::Feedback& CFeedbackModifier::GetFeedback() const
{
    // The cast is unchecked and relies on the constructor having given the base a quarn::Feedback.
    return static_cast<quarn::Feedback&>(GetInputEffect());
}

void CFeedbackModifier::OnAlpha()
{
    GetFeedback().SetAlphaStep(m_CAlphaStep);
}

void CFeedbackModifier::OnZoomStep()
{
    GetFeedback().SetZoomStep(m_CZoomStep);
}

void CFeedbackModifier::OnZoom()
{
    GetFeedback().SetZoomEnabled(m_CZoom);
}
