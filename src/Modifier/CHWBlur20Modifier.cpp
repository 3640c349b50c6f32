/*
 * Feeds the blur parameters to a quarn::HWBlur20 and sees to it that an effect file is asked for
 * before drawing. One handler copies every value into the engine on any change, and the render
 * call requests the built-in file when needed before it passes control to the base.
 */
#include "Modifier/CHWBlur20Modifier.h"

#include "Modifier/TQBlendNames.h"
#include "engine/effects/HWBlur20.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The second ping-pong target; the first is the back buffer's size.
constexpr std::uint32_t kSecondTargetSize = 256;

} // namespace

CHWBlur20Modifier::CHWBlur20Modifier(IEntityFactory* factory)
    : CEffectPostProcessingModifier(factory,
                                    std::make_unique<quarn::HWBlur20>(kSecondTargetSize, kSecondTargetSize))
{
    using Self = CHWBlur20Modifier;
    // The chosen key is handed to the engine unchanged as its mode, so these numbers have to agree
    // with what HWBlur20 expects.
    m_CMode.AddEntry(3, "Full");
    m_CMode.AddEntry(2, "Horizontal");
    m_CMode.AddEntry(1, "Vertical");
    m_CMode.SetKey(3);
    // The enums are filled before the OnParams call at the end, which reads their keys.
    TQFillBlendEnums(m_CSrcBlend, m_CDestBlend, m_CBlendOp);
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    parameters->Add(new CTQParam(&m_CPasses, "Num Passes", TQOnChange(this, &Self::OnParams), "[0,100]"));
    parameters->Add(new CTQParam(&m_CMode, "Blur mode", TQOnChange(this, &Self::OnParams)));
    auto* blending = new CTQGizmo("Blending");
    AddParam(blending);
    blending->Add(new CTQParam(&m_CBlend, "Alpha Blend with last pass", TQOnChange(this, &Self::OnParams)));
    blending->Add(new CTQParam(&m_CSrcBlend, "Source Blend", TQOnChange(this, &Self::OnParams)));
    blending->Add(new CTQParam(&m_CDestBlend, "Dest Blend", TQOnChange(this, &Self::OnParams)));
    blending->Add(new CTQParam(&m_CBlendOp, "Blend Op", TQOnChange(this, &Self::OnParams)));
    OnParams();
}

CHWBlur20Modifier::~CHWBlur20Modifier() = default;

const CTQString& CHWBlur20Modifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::HWBlur20& CHWBlur20Modifier::GetBlur() const
{
    // The cast is unchecked; it holds because the constructor passes a quarn::HWBlur20 to the
    // base.
    return static_cast<quarn::HWBlur20&>(GetInputEffect());
}

void CHWBlur20Modifier::OnParams()
{
    quarn::HWBlur20& blur = GetBlur();
    blur.passes = m_CPasses;
    blur.mode = std::uint32_t(m_CMode.GetKey());
    blur.blendWithLastPass = m_CBlend;
    blur.srcBlend = std::uint32_t(m_CSrcBlend.GetKey());
    blur.destBlend = std::uint32_t(m_CDestBlend.GetKey());
    blur.blendOp = std::uint32_t(m_CBlendOp.GetKey());
}

void CHWBlur20Modifier::RenderEffect(float seconds)
{
    // Effects compile only where the device lives, so the built-in file is loaded at the
    // first draw, once, and only while no file of the demo's was chosen.
    if (!m_bTriedBuiltIn && !GetBlur().IsEffectLoaded() && !IsLoadPending()) {
        // The flag is set before the load, so a file that fails to load is not tried again at each
        // draw. While another load is pending this branch is skipped and the flag stays clear,
        // which leaves the built-in file available to a later draw.
        m_bTriedBuiltIn = true;
        LoadBuiltIn(kBuiltInEffect);
    }
    CEffectPostProcessingModifier::RenderEffect(seconds);
}
