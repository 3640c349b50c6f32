/*
 * Plays a scene file on the demo clock and publishes the scene's parts as modifier outputs.
 * OnFileName imports and prepares a new scene completely before it replaces the current one, so a
 * failed load changes nothing. For each frame, Render asks SceneTimeAt for the scene time, which
 * follows a pending jump, a controller-driven speed or a constant speed, and Wrap brings the
 * result into the animation's length. Time is accumulated in m_llScaledMs as milliseconds times
 * per cent, together with the local time it was reached at, so the timing methods share state
 * between calls.
 */
#include "Modifier/CSceneModifier.h"

#include "engine/resources/CResourceManagerModifierData.h"

#include "Data/Exceptions/CTQException.h"
#include "Data/Exceptions/CTQFileNotFoundException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/IController.h"
#include "GUI/CTQMessageBox.h"
#include "IO/CTQLog.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneImporter.h"

#include <algorithm>
#include <cmath>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::Data::Exceptions::CTQFileNotFoundException;

namespace {

// The position in this list is the key that goes to Scene::SetAlphaSorting, so the order carries
// meaning. The constructor's default, key 2, is "Center of bounding sphere".
constexpr const char* kSortingNames[] = {"Furthest Point",
                                         "Nearest Point",
                                         "Center of bounding sphere",
                                         "Closest Vertex to bounding sphere center",
                                         "Assigned id",
                                         "World Transform Z Coordinate",
                                         "Triangle based sorting",
                                         "3DSMax Compliant"};

void ShowBox(const std::string& text)
{
    GUI::CTQMessageBox().Show(CSceneModifier::kTypeName, text.c_str());
}

} // namespace

CSceneModifier::CSceneModifier(IEntityFactory* factory) : AbstractRenderableModifier(factory)
{
    m_CFileName.SetRange(kFileFilter);
    for (int i = 0; i < int(std::size(kSortingNames)); ++i)
        m_CAlphaSorting.AddEntry(i, kSortingNames[i]);
    m_CAlphaSorting.SetKey(2);
    DeclareParams();
}

CSceneModifier::~CSceneModifier()
{
    // Logged before the members are destroyed, so the line precedes the scene's own teardown.
    IO::CTQLog::Instance().Debug("destroying scene");
}

void CSceneModifier::DeclareParams()
{
    using Self = CSceneModifier;
    auto param = [this](CTQGizmo* group, Data::IObject* value, const char* name, void (Self::*handler)(),
                        const char* range = nullptr) {
        // A null handler means that changes to the value trigger nothing; the value is simply read
        // when it is next needed, as the speed and loop settings are in SceneTimeAt and Wrap.
        Data::IMethodPtr* onChange = handler ? TQOnChange(this, handler) : nullptr;
        if (range)
            group->Add(onChange ? new CTQParam(value, name, onChange, range)
                                : new CTQParam(value, name, range));
        else
            group->Add(onChange ? new CTQParam(value, name, onChange) : new CTQParam(value, name));
    };
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    param(parameters, &m_CFileName, "FileName", &Self::OnFileName);
    param(parameters, &m_CCamera, "Camera", &Self::OnCamera, "[0,1000]");
    param(parameters, &m_CAlphaSorting, "Alpha Sorting Strategy", &Self::OnSceneSettings);
    param(parameters, &m_CCulling, "Culling", &Self::OnSceneSettings);

    auto* timing = new CTQGizmo("Timing");
    AddParam(timing);
    param(timing, &m_CSpeed, "Playback Speed", nullptr, "[-5000,5000]");
    param(timing, &m_CCurrentTime, "Current Time", &Self::OnCurrentTime);
    param(timing, &m_CLoop, "Loop Playback", nullptr);
}

const CTQString& CSceneModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CSceneModifier::OnFileName()
{
    const std::string name = CTQString(m_CFileName).Str();
    // A cleared name (a fresh modifier's, or one being reset) names no file to complain about.
    if (name.empty()) return;
    IO::CTQLog::Instance().Debug("[ScenePlugin]: Loading scene '" + name + "'" + "\r\n");
    std::unique_ptr<quarn::Scene> scene;
    try {
        scene = quarn::SceneImporter::Import(name);
    } catch (const CTQFileNotFoundException& e) {
        ShowBox(e.GetMessage());
        return;
    } catch (const CTQException& e) {
        // A damaged file: the importer names what is wrong; the loaded scene stays.
        ShowBox(e.GetMessage());
        return;
    }
    if (!scene) {
        ShowBox("[ScenePlugin]: Loading scene '" + name + "' failed.");
        return;
    }
    // A new scene knows nothing of the current parameters, and their handlers run only on a
    // change, so the settings are passed on here.
    scene->SetAlphaSorting(m_CAlphaSorting.GetKey());
    scene->SetCulling(m_CCulling);
    scene->SetOutputTarget(m_pOutputTarget);
    // Cameras and instances at their first key: part modifiers connected before the first
    // frame read where they are.
    scene->Animate(0);
    // Outputs first: the old objects must leave the slots before they are destroyed.
    std::unique_ptr<quarn::Scene> previous = std::move(m_pScene);
    // Both old objects are kept alive in locals because the outputs still point to them until
    // RebuildOutputs has run.
    std::unique_ptr<CResourceManagerModifierData> previousMaterials = std::move(m_pMaterials);
    m_pScene = std::move(scene);
    m_pMaterials = std::make_unique<CResourceManagerModifierData>(&m_pScene->Materials());
    RebuildOutputs();
    previous.reset();
    previousMaterials.reset();
    // The camera number was chosen before this scene existed, so it is applied again to the new
    // camera list.
    OnCamera();
}

// Needs a loaded scene. The order of declaration sets the order of the outputs, which therefore
// shifts with the scene's contents: with two instances, one camera and one light, the material
// manager comes sixth and the scene seventh.
void CSceneModifier::RebuildOutputs()
{
    m_outputs.Clear();
    DeclareOutput(static_cast<quarn::IAbstractRenderableModifier*>(this));
    for (const auto& instance : m_pScene->Instances())
        DeclareOutput(instance.get());
    for (const auto& camera : m_pScene->Cameras())
        DeclareOutput(camera.get());
    for (quarn::Light& light : m_pScene->Lights())
        DeclareOutput(&light);
    DeclareOutput(m_pMaterials.get());
    DeclareOutput(m_pScene.get());
}

void CSceneModifier::OnCamera()
{
    if (!m_pScene) return;
    const auto& cameras = m_pScene->Cameras();
    const std::size_t index = m_CCamera.Get();
    // The parameter accepts numbers up to 1000 whatever the scene holds; one past the last camera
    // leaves the active camera as it is.
    if (index >= cameras.size()) return;
    if (quarn::Camera* camera = m_pScene->FindCamera(cameras[index]->GetName().Str()))
        m_pScene->SetActiveCamera(camera);
}

void CSceneModifier::OnSceneSettings()
{
    if (!m_pScene) return;
    m_pScene->SetAlphaSorting(m_CAlphaSorting.GetKey());
    m_pScene->SetCulling(m_CCulling);
}

void CSceneModifier::OnCurrentTime()
{
    // Only marks the jump. SceneTimeAt reads the value and clears the mark, so several changes
    // before the next call end in one jump to the latest value.
    m_bJumpPending = true;
}

void CSceneModifier::SetOutputTarget(quarn::RenderTarget* target)
{
    AbstractRenderableModifier::SetOutputTarget(target);
    // A scene loaded later receives the target in OnFileName.
    if (m_pScene) m_pScene->SetOutputTarget(target);
}

// Works on time local to the active interval: at demo time 3000 in an interval starting at 1000,
// the local time is 2000. At a constant speed of 50 this gives 100000 scaled units, or scene time
// 1000. Calling it has effects, since it moves m_iLastLocalMs and may use up a jump.
int CSceneModifier::SceneTimeAt(int timeMs)
{
    const int start = GetActiveInterval() ? GetActiveInterval()->start : 0;
    const int local = timeMs - start;
    if (m_bJumpPending) {
        m_bJumpPending = false;
        m_llScaledMs = std::int64_t(m_CCurrentTime.Get()) * 100;
    } else {
        CTQParam* speed = GetParamByName("Playback Speed");
        // A varying speed has to be summed over time; multiplying the whole local time by the
        // present speed would make the scene leap whenever the speed changed.
        if (speed && speed->GetController())
            Integrate(*speed->GetController(), local, start);
        else
            m_llScaledMs = std::int64_t(local) * m_CSpeed.Get();
    }
    m_iLastLocalMs = local;
    return Wrap(m_llScaledMs / 100);
}

// Walks from the last local time to the new one in steps of m_iStepMs, updating the controller at
// each step so that m_CSpeed holds the speed for that moment. From 0 to 25 with steps of 10 and a
// speed of 200, two steps add 2000 each and the remaining 5 ms add 1000, giving 5000 units or 50
// ms. Running backwards subtracts in the same way.
void CSceneModifier::Integrate(IController& controller, int localMs, int startMs)
{
    int at = m_iLastLocalMs;
    const int direction = localMs >= at ? 1 : -1;
    while (std::int64_t(localMs - at) * direction >= m_iStepMs) {
        at += direction * m_iStepMs;
        // The controller works in demo time, so the interval's start is added back.
        const int demoMs = at + startMs;
        controller.Update(&demoMs);
        m_iLastSpeed = m_CSpeed.Get();
        m_llScaledMs += std::int64_t(direction) * m_iStepMs * m_iLastSpeed;
    }
    // The remainder is shorter than a step and takes the last sampled speed, without another
    // controller update.
    m_llScaledMs += std::int64_t(localMs - at) * m_iLastSpeed;
}

int CSceneModifier::Wrap(std::int64_t sceneMs) const
{
    const double seconds = m_pScene ? double(m_pScene->GetAnimationLength()) : 0.0;
    // A scene without animation (or with a length that is no number) has one picture.
    if (!(seconds * 1000.0 >= 1.0)) return 0;
    // The cap of 2.0e9 keeps the length, and so each result, within an int.
    const std::int64_t length = std::int64_t(std::min(seconds * 1000.0, 2.0e9));
    if (m_CLoop) {
        // The remainder of a negative number is negative in C++: with a length of 4000, -500 stays
        // -500 and is moved to 3500. Without looping, -500 becomes 0 and 5000 becomes 3999.
        const std::int64_t wrapped = sceneMs % length;
        return int(wrapped < 0 ? wrapped + length : wrapped);
    }
    return int(std::clamp<std::int64_t>(sceneMs, 0, length - 1));
}

bool CSceneModifier::Render(int timeMs, IModifier*)
{
    // Thrown from here it would end the player and the demo in it (a script naming a missing
    // file, an editor adding the modifier before choosing one): said once, nothing drawn.
    if (!m_pScene) {
        if (!m_bToldNoScene) Tolvark::IO::TQLogErrorNoThrow(std::string(kNoScene) + "\r\n");
        m_bToldNoScene = true;
        return true;
    }
    const int sceneMs = SceneTimeAt(timeMs);
    m_pScene->Render(float(sceneMs) / 1000.0f);
    return true;
}
