/*
 * Plays an animation by swapping the picture of the overlay it inherits. Render advances the
 * stepper, puts the current frame's texture on the overlay, has a render-target input draw itself,
 * and then lets CBillBoardModifier draw the quad. Inputs are kept in m_frames and not in the
 * base's own input, so the base's Render takes its path without an input.
 */
#include "Modifier/CAnimModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "engine/material/Material.h"
#include "engine/resources/RenderTarget.h"
#include "engine/scene/Overlay.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

CAnimModifier::CAnimModifier(IEntityFactory* factory) : CBillBoardModifier(factory)
{
    // The overlay's one slot becomes frame 0; frames 1 to 9 follow.
    for (unsigned frame = 1; frame < kFrames; ++frame)
        DeclareInput<quarn::IAbstractRenderableModifier>();
    // The order must match AnimationFrameStepper::Type, because Step passes the key on as the step
    // type.
    const char* types[] = {"Wrap", "Once", "PingPong", "Random"};
    for (int key = 0; key < 4; ++key)
        m_CType.AddEntry(key, types[key]);
    m_CType.SetKey(0);

    auto* group = new CTQGizmo("Animation");
    AddParam(group);
    group->Add(new CTQParam(&m_CStartIndex, "Start Index", "[0,10]"));
    group->Add(new CTQParam(&m_CEndIndex, "End Index", "[0,10]"));
    group->Add(new CTQParam(&m_CDelay, "Delay", "[1,]"));
    group->Add(new CTQParam(&m_CType, "Type"));
}

const CTQString& CAnimModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CAnimModifier::SetInput(unsigned slot, IModifierData* data)
{
    // Connected as the overlay connects its input, without taking over the overlay's picture.
    CTQModifier::SetInput(slot, data);
    auto* input = dynamic_cast<quarn::IAbstractRenderableModifier*>(data);
    // A slot past the last frame, or data that is not renderable, has been handed to CTQModifier
    // but becomes no frame.
    if (slot >= kFrames || !input) return;
    m_frames[slot] = input;
    // From here the input's own Update no longer draws it; ClearInput hands that back.
    input->renderedByConsumer = true;
    if (quarn::IEffect* effect = input->GetEffect()) effect->SetHandledByOwner(true);
}

void CAnimModifier::ClearInput(unsigned slot)
{
    if (slot < kFrames && m_frames[slot]) {
        quarn::IAbstractRenderableModifier* input = m_frames[slot];
        m_frames[slot] = nullptr;
        input->renderedByConsumer = false;
        if (quarn::IEffect* effect = input->GetEffect()) effect->SetHandledByOwner(false);
    }
    CTQModifier::ClearInput(slot);
}

CTQString CAnimModifier::GetFrameTexture(int frame) const
{
    if (frame < 0 || frame >= int(kFrames) || !m_frames[frame]) return CTQString();
    quarn::IAbstractRenderableModifier* input = m_frames[frame];
    // An overlay's picture is the texture name in layer 0 of its first shader stage. Classes
    // derived from the overlay, this one included, take this branch too.
    if (auto* overlay = dynamic_cast<CBillBoardModifier*>(input)) {
        quarn::Material* material = overlay->GetOverlay().GetMaterial();
        quarn::ShaderStage* stage = material ? material->GetFirstShaderStage() : nullptr;
        return stage ? stage->GetLayer(0).textureName : CTQString();
    }
    quarn::RenderTarget* target = input->GetOutputTarget();
    return target ? target->GetName() : CTQString();
}

void CAnimModifier::Step(int timeMs)
{
    m_stepper.Advance(timeMs, m_CStartIndex.Get(), m_CEndIndex.Get(), m_CDelay.Get(), m_CType.GetKey());
}

void CAnimModifier::ShowFrame(int frame)
{
    quarn::Overlay& overlay = GetOverlay();
    quarn::IAbstractRenderableModifier* input = frame < int(kFrames) ? m_frames[frame] : nullptr;
    quarn::RenderTarget* target =
        input && !dynamic_cast<CBillBoardModifier*>(input) ? input->GetOutputTarget() : nullptr;
    // Texture and source target are set together on each call, so a target left by the previous
    // frame is replaced by null when the new frame has none.
    overlay.SetTexture(GetFrameTexture(frame));
    overlay.SetSourceRenderTarget(target);
}

bool CAnimModifier::Render(int timeMs, IModifier* requester)
{
    Step(timeMs);
    const int frame = m_stepper.GetFrame();
    ShowFrame(frame);
    // A name that is not empty also proves that the frame is within the slots and connected, which
    // the unchecked m_frames access below relies on.
    if (GetFrameTexture(frame).IsEmpty()) return true;
    quarn::IAbstractRenderableModifier* input = m_frames[frame];
    // A render target's picture is drawn afresh before it is shown; an overlay's is a file.
    if (!dynamic_cast<CBillBoardModifier*>(input)) input->Render(timeMs, this);
    return CBillBoardModifier::Render(timeMs, requester);
}
