/*
 * Keeps a render queue in step with the connected inputs and draws it once per render call.
 * Connecting a system files its render item in the queue and disconnecting takes it out again, so
 * Render never walks the slots itself. Render picks the output target first, then sets the
 * matrices, then draws.
 */
#include "Modifier/CParticleSystemManagerModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "engine/core/Core.h"
#include "engine/renderqueue/RenderItem.h"
#include "engine/renderqueue/RenderQueue.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"
#include "engine/scene/Camera.h"

using namespace Tolvark::DemoSys;

CParticleSystemManagerModifier::CParticleSystemManagerModifier(IEntityFactory* factory)
    : AbstractRenderableModifier(factory), m_pCamera(std::make_unique<quarn::Camera>()),
      m_pQueue(std::make_unique<quarn::RenderQueue>(quarn::Core::Instance()))
{
    // One input is declared per slot, so at most eight systems can be connected.
    for (unsigned k = 0; k < kSystemSlots; ++k)
        DeclareInput<quarn::IParticleSystem>();
    m_pCamera->SetName(kCameraName);
    m_pCamera->SetStatic(true);
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    auto param = [this, parameters](Tolvark::Data::IObject* value, const char* name) {
        parameters->Add(
            new CTQParam(value, name, TQOnChange(this, &CParticleSystemManagerModifier::OnCamera)));
    };
    param(&m_CName, "Name");
    param(&m_CDummyCamera, "Enable dummy camera");
    param(&m_CX, "pos x");
    param(&m_CY, "pos y");
    param(&m_CZ, "pos z");
    // Places the camera from the default position, since the handler otherwise runs only on a
    // change.
    OnCamera();
}

// Defaulted here because the header only forward-declares Camera and RenderQueue, and unique_ptr
// needs the complete types to delete them.
CParticleSystemManagerModifier::~CParticleSystemManagerModifier() = default;

const Tolvark::Data::CTQString& CParticleSystemManagerModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

void CParticleSystemManagerModifier::OnCamera()
{
    m_pCamera->SetEye({m_CX, m_CY, m_CZ});
    m_pCamera->SetLookAt({0.0f, 0.0f, 0.0f});
}

void CParticleSystemManagerModifier::SetInput(unsigned slot, IModifierData* data)
{
    // The slot's previous system leaves the queue before the new one is stored, otherwise its
    // render item would still be drawn. Null data or another type only empties the queue entry.
    if (slot < GetInputCount()) ClearInput(slot);
    AbstractRenderableModifier::SetInput(slot, data);
    if (auto* system = dynamic_cast<quarn::IParticleSystem*>(data))
        m_pQueue->Add(quarn::RenderQueue::PARTICLES, &system->GetRenderItem());
}

void CParticleSystemManagerModifier::ClearInput(unsigned slot)
{
    // The item must be removed while GetInput still returns the system, so the base class clears
    // the slot last.
    if (auto* system = dynamic_cast<quarn::IParticleSystem*>(GetInput(slot)))
        m_pQueue->Remove(&system->GetRenderItem());
    AbstractRenderableModifier::ClearInput(slot);
}

void CParticleSystemManagerModifier::MakeOutputCurrent()
{
    // Falls through three choices: the target set on this modifier, the target on top of the
    // stack, and last the back buffer.
    quarn::Core& core = quarn::Core::Instance();
    if (m_pOutputTarget)
        m_pOutputTarget->SetAsCurrent(true);
    else if (quarn::RenderTarget* top = quarn::TQGetTopRenderTarget())
        top->SetAsCurrent(false);
    else
        core.TQSetRenderTarget(core.GetBackBufferTarget(), false);
}

bool CParticleSystemManagerModifier::Render(int timeMs, IModifier*)
{
    quarn::Core& core = quarn::Core::Instance();
    if (!core.GetDevice()) return true;
    const float seconds = float(timeMs) / 1000.0f;
    MakeOutputCurrent();
    if (m_CDummyCamera) {
        const std::uint32_t width = core.GetBackBufferWidth(), height = core.GetBackBufferHeight();
        // A back buffer of 1280x720 gives 1.78; with a height of zero the core's own ratio avoids
        // a division by zero.
        m_pCamera->SetAspect(height ? float(width) / float(height) : core.GetAspectRatio());
        m_pCamera->Animate(seconds);
        core.TQSetView(m_pCamera->GetView());
        core.TQSetProjection(m_pCamera->GetProjection());
    }
    // Set in both camera modes, so a world matrix left by earlier drawing is not carried over.
    core.TQSetWorld(pallomir::gfx::Matrix::Identity());
    m_pQueue->RenderParticles(seconds);
    return true;
}
