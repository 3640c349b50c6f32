/*
 * Connects the editor's parameters to a Plasma effect that the base class holds. The constructor
 * fills the choice lists, registers the parameters and then runs each handler once, so the effect
 * starts from the modifier's defaults. Afterwards a change runs only the handler of its own group:
 * blending, addressing, shape or grid dimension.
 */
#include "Modifier/CPlasmaModifier.h"

#include "Modifier/TQBlendNames.h"
#include "engine/effects/Plasma.h"

#include <string>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The order matters: entry k is stored under key k + 1, so "Wrap" is 1 and "Clamp" is 3. That key
// goes to the effect as it is.
constexpr const char* kAddressNames[] = {"Wrap", "Mirror", "Clamp", "Border", "Mirror Once"};
// Here the key is the index itself, from 0 for "Default" to 6 for "Water"; inserting a name in the
// middle would renumber the later types.
constexpr const char* kTypeNames[] = {"Default", "Twirl",    "Spiral", "Lituus Spiral",
                                      "Sine",    "Fish Eye", "Water"};
// Each number is both the key and the label, so 11 is listed as "11x11" and handed to SetDimension
// as 11.
constexpr int kDimensions[] = {3, 5, 11, 21, 31, 41, 51, 61, 71, 81, 91};

} // namespace

CPlasmaModifier::CPlasmaModifier(IEntityFactory* factory)
    : EffectModifier(factory, std::make_unique<quarn::Plasma>())
{
    using Self = CPlasmaModifier;
    TQFillLongBlendEnums(m_CSrcBlend, m_CDestBlend, m_CBlendOp);
    // The loop bounds here and for the types are written out, so they must follow the lengths of
    // the name tables.
    for (int k = 0; k < 5; ++k) {
        m_CAddressU.AddEntry(k + 1, kAddressNames[k]);
        m_CAddressV.AddEntry(k + 1, kAddressNames[k]);
    }
    // Selects "Clamp" for both directions.
    m_CAddressU.SetKey(3);
    m_CAddressV.SetKey(3);
    for (int k = 0; k < 7; ++k)
        m_CType.AddEntry(k, kTypeNames[k]);
    m_CType.SetKey(0);
    for (int n : kDimensions)
        m_CDimension.AddEntry(n, (std::to_string(n) + "x" + std::to_string(n)).c_str());
    m_CDimension.SetKey(11);

    auto* blending = new CTQGizmo("Blending");
    AddParam(blending);
    blending->Add(new CTQParam(&m_CAlphaEnable, "Alpha Enable", TQOnChange(this, &Self::OnBlending)));
    blending->Add(new CTQParam(&m_CBlendOp, "Blending Op", TQOnChange(this, &Self::OnBlending)));
    blending->Add(new CTQParam(&m_CSrcBlend, "Source Blend", TQOnChange(this, &Self::OnBlending)));
    blending->Add(new CTQParam(&m_CDestBlend, "Dest Blend", TQOnChange(this, &Self::OnBlending)));
    auto* addressing = new CTQGizmo("Texture Addressing");
    AddParam(addressing);
    addressing->Add(new CTQParam(&m_CAddressU, "U-Addressing", TQOnChange(this, &Self::OnAddressing)));
    addressing->Add(new CTQParam(&m_CAddressV, "V-Addressing", TQOnChange(this, &Self::OnAddressing)));
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    parameters->Add(new CTQParam(&m_CAmplitude, "Amplitude", TQOnChange(this, &Self::OnShape)));
    parameters->Add(new CTQParam(&m_CFrequency, "Frequency", TQOnChange(this, &Self::OnShape)));
    parameters->Add(new CTQParam(&m_CPhase, "Phase", TQOnChange(this, &Self::OnShape)));
    parameters->Add(new CTQParam(&m_CType, "Type", TQOnChange(this, &Self::OnShape)));
    parameters->Add(new CTQParam(&m_CDimension, "Dimesion(costly!)", TQOnChange(this, &Self::OnDimension)));
    auto* fishEye = new CTQGizmo("Fish Eye");
    AddParam(fishEye);
    fishEye->Add(new CTQParam(&m_CRadius, "Radius", TQOnChange(this, &Self::OnShape)));
    // The handlers read the selected keys, so they run only after the lists have been filled and
    // their defaults chosen.
    OnBlending();
    OnAddressing();
    OnShape();
    OnDimension();
}

CPlasmaModifier::~CPlasmaModifier() = default;

const CTQString& CPlasmaModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::Plasma& CPlasmaModifier::GetPlasma() const
{
    // The cast holds because the constructor hands the base class a Plasma; passing another effect
    // there would break it.
    return static_cast<quarn::Plasma&>(GetInputEffect());
}

void CPlasmaModifier::OnBlending()
{
    quarn::Plasma& plasma = GetPlasma();
    plasma.alphaBlend = m_CAlphaEnable;
    plasma.blendOp = std::uint32_t(m_CBlendOp.GetKey());
    plasma.srcBlend = std::uint32_t(m_CSrcBlend.GetKey());
    plasma.destBlend = std::uint32_t(m_CDestBlend.GetKey());
}

void CPlasmaModifier::OnAddressing()
{
    GetPlasma().addressU = std::uint32_t(m_CAddressU.GetKey());
    GetPlasma().addressV = std::uint32_t(m_CAddressV.GetKey());
}

// Serves five parameters and rewrites all the settings together, including the radius from the
// "Fish Eye" group.
void CPlasmaModifier::OnShape()
{
    quarn::Plasma::Settings& settings = GetPlasma().settings;
    settings.type = m_CType.GetKey();
    settings.amplitude = m_CAmplitude;
    settings.frequency = m_CFrequency;
    settings.phase = m_CPhase;
    settings.radius = m_CRadius;
}

void CPlasmaModifier::OnDimension()
{
    // Kept apart from OnShape so that changing the amplitude or phase does not set the grid up
    // again. Keys below 2 are ignored; all the listed sizes pass.
    if (m_CDimension.GetKey() >= 2) GetPlasma().SetDimension(m_CDimension.GetKey());
}
