/*
 * Combines the pictures of two render-texture inputs through an effect loaded from a file.
 * Connecting an input marks it as drawn by its consumer and hands its output target to the engine
 * mixer; disconnecting removes the mark and passes the targets again. Rendering draws the inputs
 * first and then the mixer, at the same demo time.
 */
#include "Modifier/MixerModifier.h"

#include "GUI/CTQMessageBox.h"
#include "Modifier/CEffectPostProcessingModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "engine/effects/Mixer.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The size the engine object is made for.
constexpr std::uint32_t kEngineSize = 256;

} // namespace

MixerModifier::MixerModifier(IEntityFactory* factory)
    : AbstractRenderableModifier(factory), m_pMixer(std::make_unique<quarn::Mixer>(kEngineSize, kEngineSize))
{
    DeclareInput<quarn::IAbstractRenderableModifier>();
    DeclareInput<quarn::IAbstractRenderableModifier>();
    m_CFileName.SetRange(CEffectPostProcessingModifier::kEffectFilter);
    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CFileName, "Filename", TQOnChange(this, &MixerModifier::OnFileName)));
}

MixerModifier::~MixerModifier() = default;

const CTQString& MixerModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::IEffect* MixerModifier::GetEffect()
{
    return m_pMixer.get();
}

void MixerModifier::SetInput(unsigned slot, IModifierData* data)
{
    // A slot above 1 or data of another type gives null here; such a connection goes to the base
    // class only.
    auto* input = slot < 2 ? dynamic_cast<quarn::IAbstractRenderableModifier*>(data) : nullptr;
    auto* renderTexture = dynamic_cast<CRenderTextureModifier*>(input);
    // Thrown before the base class or m_pInputs is touched, so a refused input leaves the existing
    // connection as it was.
    if (input && !renderTexture)
        throw Data::Exceptions::CTQException(
            "UpdateEnabled could not access the input expected of type RenderTextureModifier.");
    CTQModifier<MixerModifier>::SetInput(slot, data);
    if (!input) return;
    m_pInputs[slot] = input;
    input->renderedByConsumer = true;
    renderTexture->SetEnabled(true);
    PassInputs();
}

void MixerModifier::ClearInput(unsigned slot)
{
    if (slot < 2 && m_pInputs[slot]) {
        m_pInputs[slot]->renderedByConsumer = false;
        m_pInputs[slot] = nullptr;
        PassInputs();
    }
    CTQModifier<MixerModifier>::ClearInput(slot);
}

void MixerModifier::PassInputs()
{
    // Has to run after each change of m_pInputs, or the mixer would keep the target of an input
    // that has gone. An empty slot passes null.
    m_pMixer->SetInputs(m_pInputs[0] ? m_pInputs[0]->GetOutputTarget() : nullptr,
                        m_pInputs[1] ? m_pInputs[1]->GetOutputTarget() : nullptr);
}

bool MixerModifier::Render(int timeMs, IModifier*)
{
    for (quarn::IAbstractRenderableModifier* input : m_pInputs)
        if (input && input->renderedByConsumer) input->Render(timeMs, this);
    // The mixer takes seconds: 1500 ms becomes 1.5.
    m_pMixer->Render(float(timeMs) / 1000.0f);
    return true;
}

void MixerModifier::OnFileName()
{
    try {
        m_pMixer->LoadEffect(m_CFileName);
    } catch (const std::exception& error) {
        GUI::CTQMessageBox().Show(kTypeName, error.what());
    }
}
