/*
 * Builds the glare on top of the blur modifier. The base is constructed in glare mode, four more
 * parameters are added, and one handler pushes the inherited values and then the glare's own.
 */
#include "Modifier/CGlareModifier.h"

#include "GUI/CTQMessageBox.h"
#include "engine/effects/HWBlur.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

CGlareModifier::CGlareModifier(IEntityFactory* factory) : CHWBlurModifier(factory, true)
{
    using Self = CGlareModifier;
    auto* glare = new CTQGizmo("Glare");
    AddParam(glare);
    glare->Add(
        new CTQParam(&m_CIntensity, "Glare Intensity", TQOnChange(this, &Self::OnParams), "[0.0, 1.0]"));
    glare->Add(new CTQParam(&m_CSpreadX, "Left/Right sampling modifier", TQOnChange(this, &Self::OnParams),
                            "[0.0,50.0]"));
    glare->Add(new CTQParam(&m_CSpreadY, "Up/Down sampling modifier", TQOnChange(this, &Self::OnParams),
                            "[0.0,50.0]"));
    glare->Add(new CTQParam(&m_CSubtract, "Subtract Col", TQOnChange(this, &Self::OnParams)));
    // The base constructor ran only its own OnParams, because this class's members did not exist
    // yet, so the glare values are pushed here.
    CGlareModifier::OnParams();
}

CGlareModifier::~CGlareModifier() = default;

const CTQString& CGlareModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CGlareModifier::SetInput(unsigned slot, IModifierData* data)
{
    if (!data) {
        CHWBlurModifier::SetInput(slot, data);
        return;
    }
    GUI::CTQMessageBox().Show(kTypeName, kRefusal);
}

void CGlareModifier::OnParams()
{
    CHWBlurModifier::OnParams();
    quarn::HWBlur& blur = GetBlur();
    // Intensity 0.8 with a red of 0.5 gives 0.5 * 0.2 = 0.1; at intensity 1 the colour becomes
    // zero.
    const float keep = 1.0f - float(m_CIntensity);
    blur.color = quarn::Color(m_CSubtract.r * keep, m_CSubtract.g * keep, m_CSubtract.b * keep, 0.0f);
    blur.spreadX = m_CSpreadX;
    blur.spreadY = m_CSpreadY;
}
