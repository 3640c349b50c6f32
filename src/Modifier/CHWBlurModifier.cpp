/*
 * Declares the parameters shared by the plain blur and the glare and copies them into the engine's
 * blur effect. The public constructor delegates to the protected one, whose flag selects the blend
 * defaults and the engine's glare mode. All parameters use one handler that writes the whole set,
 * so the order of edits does not matter.
 */
#include "Modifier/CHWBlurModifier.h"

#include "Modifier/TQBlendNames.h"
#include "engine/effects/HWBlur.h"
#include "engine/material/Material.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The engine's second target; the first is the back buffer's size.
constexpr std::uint32_t kSecondTargetSize = 256;

} // namespace

CHWBlurModifier::CHWBlurModifier(IEntityFactory* factory) : CHWBlurModifier(factory, false) {}

CHWBlurModifier::CHWBlurModifier(IEntityFactory* factory, bool glare)
    : EffectModifier(factory, std::make_unique<quarn::HWBlur>(kSecondTargetSize, kSecondTargetSize))
{
    using Self = CHWBlurModifier;
    m_CShader.AddEntry(0, "Pixel shader 1.1");
    m_CShader.AddEntry(1, "Pixel shader 2.0");
    m_CShader.SetKey(0);
    TQFillBlendEnums(m_CSrcBlend, m_CDestBlend, m_CBlendOp);
    if (glare) {
        // Only the starting selection differs for the glare; both factors remain ordinary
        // parameters that can be changed later.
        m_CSrcBlend.SetKey(2);
        m_CDestBlend.SetKey(2);
    }
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    // Binds a value to the common handler, with a range if one is given. OnParams is virtual, so
    // an edit made in a derived modifier runs the derived version.
    auto param = [this](CTQGizmo* group, Data::IObject* value, const char* name,
                        const char* range = nullptr) {
        group->Add(range ? new CTQParam(value, name, TQOnChange(this, &Self::OnParams), range)
                         : new CTQParam(value, name, TQOnChange(this, &Self::OnParams)));
    };
    param(parameters, &m_CPasses, "Num Passes", "[0,100]");
    static const char* const kWeightNames[] = {"Kernel Weight A", "Kernel Weight B", "Kernel Weight C",
                                               "Kernel Weight D", "Kernel Weight E", "Kernel Weight F",
                                               "Kernel Weight G", "Kernel Weight H"};
    for (int k = 0; k < 8; ++k)
        param(parameters, &m_CWeights[k], kWeightNames[k], "[0,2.0]");
    param(parameters, &m_CShader, "Shader");
    auto* blending = new CTQGizmo("Alpha Blending");
    AddParam(blending);
    param(blending, &m_CAlphaBlend, "Alpha blend Enable");
    param(blending, &m_CSrcBlend, "Source blend mode");
    param(blending, &m_CDestBlend, "Dest blend mode");
    param(blending, &m_CBlendOp, "Blend operation");
    GetBlur().SetGlare(glare);
    // During construction a derived override cannot be reached, so the call names this class; a
    // derived constructor has to push its own values afterwards.
    CHWBlurModifier::OnParams();
}

CHWBlurModifier::~CHWBlurModifier() = default;

const CTQString& CHWBlurModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::HWBlur& CHWBlurModifier::GetBlur() const
{
    return static_cast<quarn::HWBlur&>(GetInputEffect());
}

void CHWBlurModifier::OnParams()
{
    quarn::HWBlur& blur = GetBlur();
    // Negative counts become 0 before narrowing to 16 bits; without that, -1 would turn into 65535
    // passes.
    blur.passes = std::uint16_t(std::max(0, int(m_CPasses)));
    for (int k = 0; k < 8; ++k)
        blur.weights[k] = m_CWeights[k];
    blur.SetShaderKind(m_CShader.GetKey());
    blur.alphaBlend = m_CAlphaBlend ? 1 : 0;
    // The blend factors and operation belong to the effect's own material, whereas the switch for
    // blending is a field of the effect.
    quarn::Material& material = blur.GetOwnMaterial();
    material.SetSrcBlend(std::uint32_t(m_CSrcBlend.GetKey()));
    material.SetDestBlend(std::uint32_t(m_CDestBlend.GetKey()));
    material.SetBlendOp(std::uint32_t(m_CBlendOp.GetKey()));
}
