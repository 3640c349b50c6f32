/*
 * Turns a camera's key-framed eye, target and roll into a view matrix, builds its projection, and
 * reads and writes its record. Animate evaluates the keys into m_eye and m_lookAt, and rebuilds
 * the projection when a setter or Read has marked it dirty. Read and Write must keep the same
 * field order and version test.
 */
#include "engine/scene/Camera.h"

#include "engine/core/Core.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <cmath>

namespace gfx = pallomir::gfx;

namespace quarn {

void Camera::Animate(float seconds)
{
    const gfx::Vector3 up{0, 1, 0};
    // The eye and look-at points are used as last set; offsets and roll have no part in this
    // branch.
    if (m_bStatic || m_position.KeyCount() == 0) {
        m_view = math::LookAtLH(m_eye, m_lookAt, up);
    } else {
        // At a negative time the controller leaves its output alone, so the previous eye point
        // stays.
        m_position.Evaluate(seconds, m_eye);
        if (m_iNoTarget == 0) m_target.Evaluate(seconds, m_lookAt);
        // The offsets are added to copies, so they don't pile up in m_eye and m_lookAt from frame
        // to frame.
        m_view = m_bOffset
                     ? math::LookAtLH(math::Add(m_eye, m_eyeOffset), math::Add(m_lookAt, m_lookAtOffset), up)
                     : math::LookAtLH(m_eye, m_lookAt, up);
        float roll = 0;
        // Vectors are rows here, so a factor on the right acts after the view and turns the
        // picture about the viewing axis.
        if (m_roll.KeyCount() > 0 && m_roll.Evaluate(seconds, roll)) m_view = m_view * math::RotationZ(roll);
    }
    if (m_pCustom) m_view = m_view * *m_pCustom;
    if (m_bProjectionDirty) UpdateProjection();
    Core::Instance().SetCameraPosition(m_eye);
    SceneObject::Animate(seconds);
}

void Camera::UpdateProjection()
{
    gfx::Matrix p;
    for (auto& row : p.m)
        for (float& v : row)
            v = 0;
    if (!m_bOrthographic) {
        p.m[0][0] = 1.0f / std::tan(m_fFov * 0.5f);
        p.m[1][1] = m_fAspect * p.m[0][0];
        // Depth runs from 0 at the near plane to 1 at the far one. With near 2 and far 5000 this
        // is about 1.0004 and the offset about -2.0008, so z = 2 gives 0.
        p.m[2][2] = m_fFar / (m_fFar - m_fNear);
        p.m[2][3] = 1;
        p.m[3][2] = -m_fNear * p.m[2][2];
    } else {
        p.m[0][0] = 2 * m_fVolumeWidth;
        p.m[1][1] = 2 * m_fVolumeHeight;
        p.m[2][2] = 1.0f / (m_fFar - m_fNear);
        p.m[3][2] = m_fNear / (m_fNear - m_fFar);
        p.m[3][3] = 1;
    }
    m_projection = p;
    m_bProjectionDirty = false;
}

void Camera::Read(QrnReader& in, int version)
{
    m_CName = in.String().c_str();
    m_fFov = in.Float();
    m_fNear = in.Float();
    m_fFar = in.Float();
    m_fAspect = in.Float();
    if (m_fAspect == 0) {
        const Core& core = Core::Instance();
        const std::uint32_t height = core.GetBackBufferHeight();
        // Without a device the player's default shape stands in.
        m_fAspect = height ? float(core.GetBackBufferWidth()) / float(height) : core.GetAspectRatio();
    }
    m_iNoTarget = in.I32();
    m_position.Read(in);
    // The record holds target keys just when this flag is 0; reading them otherwise would shift
    // all that follows.
    if (m_iNoTarget == 0) m_target.Read(in);
    if (version >= 32) m_roll.Read(in);
    m_bProjectionDirty = true;
}

void Camera::Write(QrnWriter& out, int version) const
{
    out.String(m_CName.Str());
    // An aspect ratio read as 0 is written as the ratio that replaced it.
    out.Float(m_fFov), out.Float(m_fNear), out.Float(m_fFar), out.Float(m_fAspect);
    out.I32(m_iNoTarget);
    m_position.Write(out);
    if (m_iNoTarget == 0) m_target.Write(out);
    if (version >= 32) m_roll.Write(out);
}

} // namespace quarn
