/*
 * Manages a render target and redirects the connected input into it. Connecting an input creates
 * or updates the target, points the input at it and marks the input as drawn by its consumer;
 * clearing or disabling undoes the redirection. The target can only be created once a device
 * exists, so Render tries again when that failed earlier. The numbers used in default names are
 * shared by all instances and guarded by a lock.
 */
#include "Modifier/CRenderTextureModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "engine/core/Core.h"
#include "engine/resources/RenderTarget.h"
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <mutex>
#include <set>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// Numbers of the render-texture modifiers alive. A new one takes the smallest free number,
// so the same demo (and the editor's type listing) always names its targets alike.
std::mutex g_numbersLock;
std::set<int> g_numbersInUse;

// Searches upwards from 1, so with 1, 2 and 4 in use it returns 3. Search and insertion share one
// lock, otherwise two threads could take the same number.
int TakeNumber()
{
    std::lock_guard<std::mutex> lock(g_numbersLock);
    int number = 1;
    while (g_numbersInUse.count(number))
        ++number;
    g_numbersInUse.insert(number);
    return number;
}

// Makes the number free for the next modifier created.
void GiveBackNumber(int number)
{
    std::lock_guard<std::mutex> lock(g_numbersLock);
    g_numbersInUse.erase(number);
}

// The sizes the editor offers; anything else would fail or exhaust video memory.
std::uint32_t TargetSize(int requested)
{
    // A request of 0 becomes 2 and 4096 becomes 1024.
    return std::uint32_t(std::clamp(requested, 2, 1024));
}

} // namespace

CRenderTextureModifier::CRenderTextureModifier(IEntityFactory* factory)
    : AbstractRenderableModifier(factory), m_pTarget(std::make_unique<quarn::RenderTarget>()),
      m_iNumber(TakeNumber())
{
    DeclareInput<quarn::IAbstractRenderableModifier>();
    // The first modifier alive is named "<RenderTexture1>".
    m_CName = CTQString::Format("<%s%d>", kTypeName, m_iNumber);
    auto* group = new CTQGizmo("Parameters");
    AddParam(group);
    using Self = CRenderTextureModifier;
    group->Add(new CTQParam(&m_CName, "Name", TQOnChange(this, &Self::OnName)));
    group->Add(new CTQParam(&m_CWidth, "Width", TQOnChange(this, &Self::OnSize), "[2,1024]"));
    group->Add(new CTQParam(&m_CHeight, "Height", TQOnChange(this, &Self::OnSize), "[2,1024]"));
    group->Add(new CTQParam(&m_CZBuffer, "Z-Buffer", TQOnChange(this, &Self::OnSize)));
    group->Add(new CTQParam(&m_CClearColor, "Clear-Color", TQOnChange(this, &Self::OnClearColor)));
    // Only the colour is pushed now; name, size and depth are read when the target is created.
    OnClearColor();
}

CRenderTextureModifier::~CRenderTextureModifier()
{
    GiveBackNumber(m_iNumber);
}

const CTQString& CRenderTextureModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CRenderTextureModifier::UpdateTarget()
{
    // Without a device nothing is recorded as pending; the next call reads the current parameters
    // again.
    if (!quarn::Core::Instance().GetDevice()) return;
    quarn::RenderTarget& target = *m_pTarget;
    const std::uint32_t width = TargetSize(m_CWidth), height = TargetSize(m_CHeight);
    const bool depth = m_CZBuffer;
    if (!target.IsCreated()) {
        // Creation already uses all the current values, so no further step is needed.
        target.Create(m_CName, width, height, depth);
        return;
    }
    // The same target object changes, so that every consumer holding it follows.
    if (!(target.GetName() == m_CName)) target.Rename(m_CName);
    // Each property is compared first, so that only a real difference changes the target.
    if (target.GetWidth() != width || target.GetHeight() != height) target.Resize(width, height);
    if (target.HasDepth() != depth) target.SetWithDepth(depth);
}

void CRenderTextureModifier::OnName()
{
    UpdateTarget();
}

void CRenderTextureModifier::OnSize()
{
    // Before creation a new size only stays in the parameter, whereas OnName may create the
    // target.
    if (m_pTarget->IsCreated()) UpdateTarget();
}

void CRenderTextureModifier::OnClearColor()
{
    m_pTarget->SetClearColor(m_CClearColor.GetPacked());
}

void CRenderTextureModifier::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    // Only slot 0 carries the input; other slots or types stop after the base class has stored
    // them.
    auto* input = slot == 0 ? dynamic_cast<quarn::IAbstractRenderableModifier*>(data) : nullptr;
    if (!input) return;
    // The target is brought up to date before the input is pointed at it.
    UpdateTarget();
    m_pInput = input;
    m_pInput->SetOutputTarget(m_pTarget.get());
    m_pInput->renderedByConsumer = true;
}

void CRenderTextureModifier::ClearInput(unsigned slot)
{
    if (slot == 0 && m_pInput) {
        // The input gets back its own drawing and loses the target before the pointer is dropped,
        // so it does not keep drawing into this one.
        m_pInput->renderedByConsumer = false;
        m_pInput->SetOutputTarget(nullptr);
        m_pInput = nullptr;
    }
    CTQModifier::ClearInput(slot);
}

void CRenderTextureModifier::SetEnabled(bool enabled)
{
    if (enabled == m_bEnabled) return;
    // The state is remembered even with no input connected.
    m_bEnabled = enabled;
    if (!m_pInput) return;
    // Flag and target change together: a disabled modifier leaves the input to draw itself, and
    // Render below then skips it.
    m_pInput->renderedByConsumer = enabled;
    m_pInput->SetOutputTarget(enabled ? m_pTarget.get() : nullptr);
}

bool CRenderTextureModifier::Render(int timeMs, IModifier*)
{
    // Covers an input connected before the device existed.
    if (m_pInput && !m_pTarget->IsCreated()) UpdateTarget();
    if (!m_pTarget->IsCreated() || !m_pInput || !m_pInput->renderedByConsumer) return true;
    // Passes itself as the requester, so the input can tell who asked for the drawing.
    m_pInput->Render(timeMs, this);
    // A render texture cannot draw into another's target: its picture is copied over.
    if (auto* inner = dynamic_cast<CRenderTextureModifier*>(m_pInput); inner && inner->m_pTarget->IsCreated())
        CopyPicture(*inner->m_pTarget);
    return true;
}

void CRenderTextureModifier::CopyPicture(quarn::RenderTarget& from)
{
    pallomir::gfx::Texture* source = from.GetDeviceTexture();
    pallomir::gfx::Texture* dest = m_pTarget->GetDeviceTexture();
    // Either texture may be missing, in which case the picture is left as it was.
    if (!source || !dest) return;
    // The blit stretches, so the two targets may differ in size, for example 256x256 into 512x512.
    quarn::Core::Instance().TQStretchBlit(source->GetSurfaceLevel(0), nullptr, dest->GetSurfaceLevel(0));
}
