/*
 * Feeds the blur effect from editor parameters. Type, passes and step go through OnQuads to the
 * effect's Update, while the blend factors go through OnBlend to its material. The base class
 * holds the effect that the constructor creates.
 */
#include "Modifier/CBlurModifier.h"

#include "Modifier/TQBlendNames.h"
#include "engine/effects/Blur.h"
#include "engine/material/Material.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

CBlurModifier::CBlurModifier(IEntityFactory* factory)
    : EffectModifier(factory, std::make_unique<quarn::Blur>())
{
    using Self = CBlurModifier;
    // The keys, not the order of the list, go to Blur::Update: "Horizontal" is listed second but
    // has key 2.
    m_CType.AddEntry(0, "Radial");
    m_CType.AddEntry(2, "Horizontal");
    m_CType.AddEntry(1, "Vertical");
    m_CType.AddEntry(3, "Reflexive Radial");
    m_CType.SetKey(0);
    TQFillBlendEnums(m_CSrcBlend, m_CDestBlend, m_CBlendOp);
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    parameters->Add(new CTQParam(&m_CType, "Type", TQOnChange(this, &Self::OnQuads)));
    parameters->Add(
        new CTQParam(&m_CPasses, "Number of passes", TQOnChange(this, &Self::OnQuads), "[1,200]"));
    parameters->Add(new CTQParam(&m_CStep, "Step", TQOnChange(this, &Self::OnQuads), "[0.0,0.3]"));
    auto* blending = new CTQGizmo("Blending");
    AddParam(blending);
    blending->Add(new CTQParam(&m_CSrcBlend, "Source Blend", TQOnChange(this, &Self::OnBlend)));
    blending->Add(new CTQParam(&m_CDestBlend, "Dest Blend", TQOnChange(this, &Self::OnBlend)));
    // Both handlers run once here so that the effect starts with the defaults, 20 passes and a
    // step of 0.008. They read the enum keys and so must follow the filling above.
    OnQuads();
    OnBlend();
}

CBlurModifier::~CBlurModifier() = default;

const CTQString& CBlurModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::Blur& CBlurModifier::GetBlur() const
{
    // The cast holds because the constructor passes a quarn::Blur to the base class.
    return static_cast<quarn::Blur&>(GetInputEffect());
}

void CBlurModifier::OnQuads()
{
    GetBlur().Update(m_CType.GetKey(), m_CPasses, m_CStep);
}

void CBlurModifier::OnBlend()
{
    quarn::Material& material = GetBlur().GetOwnMaterial();
    material.SetSrcBlend(std::uint32_t(m_CSrcBlend.GetKey()));
    material.SetDestBlend(std::uint32_t(m_CDestBlend.GetKey()));
}

void CBlurModifier::RenderEffect(float seconds)
{
    if (m_pEffect->GetInput()) m_pEffect->Render(seconds);
}
