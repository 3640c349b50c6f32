/*
 * Draws fading ghosts of moving meshes by replaying the scene's animation at earlier times.
 * Connecting a scene registers this object as its post effect, and clearing the input or
 * destroying either side ends that link; the scene is borrowed, not owned. Each frame the present
 * matrices are recorded, the scene is posed and drawn once per ghost, and the present pose is put
 * back.
 */
#include "Modifier/MotionBlur.h"

#include "Modifier/TQDeclareParam.h"
#include "engine/scene/MeshInstance.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SubMesh.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
namespace gfx = pallomir::gfx;

namespace {

// The tolerance keeps tiny rounding differences between two poses from counting as movement.
bool SameMatrix(const gfx::Matrix& a, const gfx::Matrix& b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-6f) return false;
    return true;
}

void AnimateInstances(quarn::Scene& scene, float seconds)
{
    for (const auto& instance : scene.Instances())
        if (!instance->GetParent()) instance->Animate(seconds);
}

} // namespace

MotionBlur::MotionBlur(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::Scene>();
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    TQDeclareParam<MotionBlur>(parameters, this, &m_CSpacing, "Spacing", nullptr, "[0.0,10.0]");
    TQDeclareParam<MotionBlur>(parameters, this, &m_CFrames, "# Frames", nullptr);
    TQDeclareParam<MotionBlur>(parameters, this, &m_CTrailAlpha, "Trail-Alpha", nullptr);
}

MotionBlur::~MotionBlur()
{
    if (m_pScene) m_pScene->RemovePostEffect(this);
}

const CTQString& MotionBlur::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void MotionBlur::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    auto* scene = slot == 0 ? dynamic_cast<quarn::Scene*>(data) : nullptr;
    if (!scene) return;
    m_pScene = scene;
    scene->AddPostEffect(this);
}

void MotionBlur::ClearInput(unsigned slot)
{
    if (slot == 0 && m_pScene) {
        m_pScene->RemovePostEffect(this);
        m_pScene = nullptr;
    }
    CTQModifier::ClearInput(slot);
}

void MotionBlur::OnSceneDestroyed(quarn::Scene& scene)
{
    // Calls the base ClearInput, not the override, and resets m_pScene first, so nothing calls
    // back into the scene while it is being destroyed.
    if (m_pScene != &scene) return;
    m_pScene = nullptr;
    if (GetInputCount() > 0) CTQModifier::ClearInput(0);
}

int MotionBlur::GhostCount() const
{
    if (m_CSpacing.Get() <= 0 || m_CTrailAlpha.Get() <= 0) return 0;
    return std::clamp(m_CFrames.Get(), 0, kMaxFrames);
}

float MotionBlur::GhostOpacity(int k) const
{
    // With Trail-Alpha 0.5, ghosts 1, 2 and 3 get 0.5, 0.25 and 0.125. The clamp stops a value
    // above 1 from making older ghosts stronger.
    return std::pow(std::clamp(m_CTrailAlpha.Get(), 0.0f, 1.0f), float(k));
}

float MotionBlur::GhostSeconds(float seconds, int k) const
{
    // With spacing 2, ghost 3 at second 1 shows 1 - 6/60 = 0.9. Close to the start, several ghosts
    // may share time 0.
    return std::max(0.0f, seconds - float(k) * m_CSpacing.Get() * kFrameSeconds);
}

void MotionBlur::ApplyToScene(quarn::Scene& scene, float seconds)
{
    const int ghosts = GhostCount();
    if (ghosts == 0) return;
    std::map<const quarn::MeshInstance*, gfx::Matrix> now;
    // Must be taken before the loop, because animating the instances changes their world matrices.
    for (const auto& instance : scene.Instances())
        now[instance.get()] = instance->World();
    for (int k = ghosts; k >= 1; --k) {
        const float then = GhostSeconds(seconds, k);
        AnimateInstances(scene, then);
        auto moved = [&now](const quarn::RenderItem& item) {
            const auto* part = dynamic_cast<const quarn::SubMeshInstance*>(&item);
            if (!part) return false;
            const quarn::SubMesh& subMesh = part->GetSubMesh();
            // These can change shape while their world matrix stays the same, so the matrix test
            // is skipped for them.
            if (subMesh.IsAnimated() || subMesh.IsSkinned()) return true;
            const auto it = now.find(&part->GetOwner());
            return it != now.end() && !SameMatrix(it->second, part->GetOwner().World());
        };
        scene.Queue().RenderTranslucent(then, scene.Lights(), GhostOpacity(k), moved);
    }
    // Without this the scene would be left in the pose of the newest ghost.
    AnimateInstances(scene, seconds);
}
