#pragma once
// A camera of a scene: key-framed eye and look-at points and a roll angle, turned into a
// left-handed look-at view matrix and a perspective (or orthographic) projection whose
// field of view is horizontal.
#include "Data/CTQString.h"
#include "DemoSys/IModifierData.h"
#include "engine/scene/AnimationController.h"
#include "engine/scene/SceneObject.h"

namespace quarn {

class QrnReader;
class QrnWriter;

class Camera : public SceneObject, public Tolvark::DemoSys::CTQModifierData<Camera> {
public:
    // Computes the view matrix (and the projection when a setting changed) and hands the
    // eye point to the core as the camera position.
    void Animate(float seconds) override;

    // The camera record; an aspect ratio of 0 is replaced by the back buffer's.
    void Read(QrnReader& in, int version);
    void Write(QrnWriter& out, int version) const;

    const Tolvark::Data::CTQString& GetName() const { return m_CName; }
    void SetName(const Tolvark::Data::CTQString& name) { m_CName = name; }
    const pallomir::gfx::Matrix& GetView() const { return m_view; }
    const pallomir::gfx::Matrix& GetProjection() const { return m_projection; }
    const pallomir::gfx::Vector3& GetEye() const { return m_eye; }
    const pallomir::gfx::Vector3& GetLookAt() const { return m_lookAt; }

    AnimationControllerVec& Position() { return m_position; }
    AnimationControllerVec& Target() { return m_target; }
    AnimationControllerFloat& Roll() { return m_roll; }
    const AnimationControllerVec& Position() const { return m_position; }
    const AnimationControllerVec& Target() const { return m_target; }
    const AnimationControllerFloat& Roll() const { return m_roll; }

    void SetFov(float radians) { m_fFov = radians, m_bProjectionDirty = true; }
    void SetNear(float z) { m_fNear = z, m_bProjectionDirty = true; }
    void SetFar(float z) { m_fFar = z, m_bProjectionDirty = true; }
    void SetAspect(float aspect) { m_fAspect = aspect, m_bProjectionDirty = true; }
    void SetOrthographic(bool on) { m_bOrthographic = on, m_bProjectionDirty = true; }
    void SetViewVolume(float width, float height)
    {
        m_fVolumeWidth = width, m_fVolumeHeight = height, m_bProjectionDirty = true;
    }
    void SetNoTarget(bool on) { m_iNoTarget = on ? 1 : 0; }
    void SetEye(const pallomir::gfx::Vector3& eye) { m_eye = eye; }
    void SetLookAt(const pallomir::gfx::Vector3& at) { m_lookAt = at; }
    void SetOffsets(const pallomir::gfx::Vector3& eye, const pallomir::gfx::Vector3& at)
    {
        m_eyeOffset = eye, m_lookAtOffset = at;
    }
    void SetStatic(bool on) { m_bStatic = on; }
    void SetUseOffset(bool on) { m_bOffset = on; }
    // A matrix owned by a camera modifier, multiplied into the view; null for none.
    void SetCustomMatrix(const pallomir::gfx::Matrix* m) { m_pCustom = m; }
    float GetFov() const { return m_fFov; }
    float GetAspect() const { return m_fAspect; }
    float GetNear() const { return m_fNear; }
    float GetFar() const { return m_fFar; }
    bool IsOrthographic() const { return m_bOrthographic; }
    bool IsStatic() const { return m_bStatic; }
    const pallomir::gfx::Matrix* GetCustomMatrix() const { return m_pCustom; }
    bool HasTarget() const { return m_iNoTarget == 0; }

private:
    void UpdateProjection();

    Tolvark::Data::CTQString m_CName;
    float m_fFov = 0.8f, m_fNear = 2.0f, m_fFar = 5000.0f, m_fAspect = 0.0f;
    std::int32_t m_iNoTarget = 0;
    bool m_bOrthographic = false;
    float m_fVolumeWidth = 0.1f, m_fVolumeHeight = 0.1f;
    bool m_bStatic = false, m_bOffset = false;
    pallomir::gfx::Vector3 m_eye, m_lookAt, m_eyeOffset, m_lookAtOffset;
    AnimationControllerVec m_position, m_target;
    AnimationControllerFloat m_roll;
    const pallomir::gfx::Matrix* m_pCustom = nullptr;
    pallomir::gfx::Matrix m_view, m_projection;
    bool m_bProjectionDirty = true;
};

} // namespace quarn
