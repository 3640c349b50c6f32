/*
 * Exposes a connected scene camera as parameters. SetInput copies the camera's present values into
 * them; from then on Update writes the positions on each call, while lens, clipping and rotation
 * are written by handlers when they change. The modifier does not own the camera, and the camera
 * in turn holds a pointer to m_custom. Both links must therefore be undone when either side goes:
 * the destructor and ClearInput take the matrix back, and OnSceneLost drops the camera pointer.
 */
#include "Modifier/CCameraModifier.h"

#include "Modifier/TQDeclareParam.h"
#include "engine/scene/Camera.h"

#include <cmath>
#include <numbers>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
namespace gfx = pallomir::gfx;

namespace {
// Degrees to radians, pi / 180.
constexpr float kDegrees = 0.017453292f;
}

CCameraModifier::CCameraModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::Camera>();
    DeclareParams();
}

CCameraModifier::~CCameraModifier()
{
    // The camera outlives this modifier; it must not keep pointing at our matrix.
    if (m_pCamera && m_pCamera->GetCustomMatrix() == &m_custom) m_pCamera->SetCustomMatrix(nullptr);
}

void CCameraModifier::DeclareParams()
{
    using Self = CCameraModifier;
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    TQDeclareParam<Self>(parameters, this, &m_CName, "Name", nullptr);
    TQDeclareParam(parameters, this, &m_CStatic, "Static", &Self::OnStatic);

    auto* positions = new CTQGizmo("Positions");
    AddParam(positions);
    // The positions have no handler because Update reads them on each call.
    TQDeclareParam<Self>(positions, this, &m_CX, "X-Pos", nullptr);
    TQDeclareParam<Self>(positions, this, &m_CY, "Y-Pos", nullptr);
    TQDeclareParam<Self>(positions, this, &m_CZ, "Z-Pos", nullptr);
    TQDeclareParam<Self>(positions, this, &m_CTargetX, "Target-XPos", nullptr);
    TQDeclareParam<Self>(positions, this, &m_CTargetY, "Target-YPos", nullptr);
    TQDeclareParam<Self>(positions, this, &m_CTargetZ, "Target-ZPos", nullptr);

    auto* rotation = new CTQGizmo("Custom Rotation");
    AddParam(rotation);
    TQDeclareParam(rotation, this, &m_CRotX, "X-Asis-Rotation", &Self::OnRotation, "[-3600.0,3600.0]");
    TQDeclareParam(rotation, this, &m_CRotY, "Y-Asis-Rotation", &Self::OnRotation, "[-3600.0,3600.0]");
    TQDeclareParam(rotation, this, &m_CRotZ, "Z-Asis-Rotation", &Self::OnRotation, "[-3600.0,3600.0]");

    auto* look = new CTQGizmo("Look");
    AddParam(look);
    TQDeclareParam(look, this, &m_CFov, "FOV", &Self::OnFov);
    TQDeclareParam(look, this, &m_CNear, "Near Clip", &Self::OnClip);
    TQDeclareParam(look, this, &m_CFar, "Far Clip", &Self::OnClip);
    TQDeclareParam(look, this, &m_CAspect, "Aspect Ratio", &Self::OnClip, "[0.0,]");
    TQDeclareParam(look, this, &m_COrthographic, "Orthographic", &Self::OnOrthographic);
    TQDeclareParam(look, this, &m_CVolumeWidth, "View Volume Width", &Self::OnViewVolume);
    TQDeclareParam(look, this, &m_CVolumeHeight, "View Volume Height", &Self::OnViewVolume);
}

const CTQString& CCameraModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

// Multiplies three turns, in this order: yDegrees about the X axis, xDegrees about the Y axis,
// zDegrees about the Z axis. The first two names are thus crossed with the axes. With xDegrees =
// 90 alone, ca is 0 and sa is 1, so the rows are (0, 0, 1), (0, 1, 0) and (-1, 0, 0): y stays put
// while x and z change places. Three zeros give the identity.
gfx::Matrix CCameraModifier::RotationFromAngles(float xDegrees, float yDegrees, float zDegrees)
{
    const float a = xDegrees * kDegrees, b = yDegrees * kDegrees, c = zDegrees * kDegrees;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    gfx::Matrix m;
    m.m[0][0] = ca * cc, m.m[0][1] = -ca * sc, m.m[0][2] = sa;
    m.m[1][0] = sc * cb + cc * sa * sb, m.m[1][1] = cc * cb - sc * sa * sb, m.m[1][2] = -ca * sb;
    m.m[2][0] = sc * sb - cc * sa * cb, m.m[2][1] = cc * sb + sc * sa * cb, m.m[2][2] = ca * cb;
    return m;
}

void CCameraModifier::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    auto* camera = slot == 0 ? dynamic_cast<quarn::Camera*>(data) : nullptr;
    if (!camera) return;
    m_pCamera = camera;
    // Has OnSceneLost called when the scene goes away, so that m_pCamera does not outlast the
    // camera.
    m_link.Watch(data);
    camera->SetStatic(m_CStatic);
    m_CName = camera->GetName();
    // Taking over the camera's own values keeps a static camera where it is at the next Update,
    // instead of moving it to the parameters' old positions.
    const gfx::Vector3& eye = camera->GetEye();
    const gfx::Vector3& at = camera->GetLookAt();
    m_CX = eye.x, m_CY = eye.y, m_CZ = eye.z;
    m_CTargetX = at.x, m_CTargetY = at.y, m_CTargetZ = at.z;
    // The camera works in radians and the parameter in degrees, so pi / 4 shows as 45; OnFov
    // converts back.
    m_CFov = camera->GetFov() * 180.0f / std::numbers::pi_v<float>;
    m_CNear = camera->GetNear();
    m_CFar = camera->GetFar();
    m_CAspect = camera->GetAspect();
}

void CCameraModifier::ClearInput(unsigned slot)
{
    if (slot == 0 && m_pCamera) {
        m_pCamera->SetStatic(false);
        // Compared by address, so a matrix that someone else has set on the camera is left alone.
        if (m_pCamera->GetCustomMatrix() == &m_custom) m_pCamera->SetCustomMatrix(nullptr);
        m_pCamera = nullptr;
        m_link.Release();
    }
    CTQModifier::ClearInput(slot);
}

// Makes no call on the camera, unlike ClearInput, which resets its state first. The base class is
// called directly to empty the slot.
void CCameraModifier::OnSceneLost()
{
    m_pCamera = nullptr;
    CTQModifier::ClearInput(0);
}

// The time is ignored. Without a camera there is nothing to write, and the call still succeeds.
bool CCameraModifier::Update(const int*)
{
    if (!m_pCamera) return true;
    const gfx::Vector3 eye{m_CX, m_CY, m_CZ};
    const gfx::Vector3 at{m_CTargetX, m_CTargetY, m_CTargetZ};
    if (m_CStatic) {
        m_pCamera->SetEye(eye);
        m_pCamera->SetLookAt(at);
    } else {
        m_pCamera->SetOffsets(eye, at);
    }
    return true;
}

void CCameraModifier::OnStatic()
{
    if (!m_pCamera) return;
    m_pCamera->SetStatic(m_CStatic);
    // Offsets are the opposite of static: Update writes either the points themselves or offsets to
    // them, and the camera has to be in the matching mode.
    m_pCamera->SetUseOffset(!m_CStatic);
}

// The camera gets the address of m_custom, not a matrix of its own to keep, so this member has to
// stay in place for as long as the camera points at it. The matrix is computed even with no camera
// connected.
void CCameraModifier::OnRotation()
{
    m_custom = RotationFromAngles(m_CRotX, m_CRotY, m_CRotZ);
    if (m_pCamera) m_pCamera->SetCustomMatrix(&m_custom);
}

void CCameraModifier::OnFov()
{
    // Degrees to radians: 45 / 180 * pi is 0.785.
    if (m_pCamera) m_pCamera->SetFov(m_CFov.Get() / 180.0f * std::numbers::pi_v<float>);
}

// Shared by near, far and aspect, so a change to one sends all three.
void CCameraModifier::OnClip()
{
    if (!m_pCamera) return;
    m_pCamera->SetNear(m_CNear);
    m_pCamera->SetFar(m_CFar);
    m_pCamera->SetAspect(m_CAspect);
}

void CCameraModifier::OnOrthographic()
{
    // Calls the camera only when the mode really differs.
    if (m_pCamera && m_pCamera->IsOrthographic() != bool(m_COrthographic))
        m_pCamera->SetOrthographic(m_COrthographic);
}

void CCameraModifier::OnViewVolume()
{
    if (m_pCamera) m_pCamera->SetViewVolume(m_CVolumeWidth, m_CVolumeHeight);
}
