#pragma once
// A scene object moved by a controller of matrices: its world matrix is the controller's
// value at the time, times its parent's world matrix (unless it ignores its parent), times
// a custom transformation set by a modifier (rotate, then scale, then move).
#include "engine/scene/AnimationController.h"
#include "engine/scene/SceneObject.h"

namespace quarn {

class Animated : public SceneObject {
public:
    void Animate(float seconds) override;
    // The world matrix at a time, without moving the object there.
    void GetTransformAt(float seconds, pallomir::gfx::Matrix& out) const override;
    void GetWorldMatrix(pallomir::gfx::Matrix& out) const override { out = m_world; }
    const pallomir::gfx::Matrix& World() const { return m_world; }

    AnimationControllerTM& Transformation() { return m_transformation; }
    const AnimationControllerTM& Transformation() const { return m_transformation; }

    void SetInheritParent(bool on) { m_byInheritParent = on ? 1 : 0; }
    bool GetInheritParent() const { return m_byInheritParent != 0; }
    // Each setter switches the custom transformation on.
    void SetCustomTranslation(const pallomir::gfx::Vector3& t);
    void SetCustomScale(const pallomir::gfx::Vector3& s);
    // The axis is normalised (a zero axis stays zero); the angle is in radians.
    void SetCustomRotation(const pallomir::gfx::Vector3& axis, float radians);
    bool HasCustomTransform() const { return m_byCustom != 0; }
    const pallomir::gfx::Vector3& GetCustomTranslation() const { return m_customTranslation; }
    const pallomir::gfx::Vector3& GetCustomScale() const { return m_customScale; }
    // The unit axis and the angle in radians of the custom rotation (a zero axis for none).
    void GetCustomRotation(pallomir::gfx::Vector3& axis, float& radians) const;

private:
    pallomir::gfx::Matrix Compose(float seconds, const pallomir::gfx::Matrix* parentWorld) const;

    std::uint8_t m_byInheritParent = 1;
    std::uint8_t m_byCustom = 0;
    pallomir::gfx::Matrix m_world;
    AnimationControllerTM m_transformation;
    pallomir::gfx::Vector3 m_customTranslation{0, 0, 0};
    pallomir::gfx::Vector3 m_customScale{1, 1, 1};
    float m_customRotation[4] = {0, 0, 0, 1};
};

// A bone of a skeleton: its identifier picks the four constant registers of its matrix.
class Bone : public Animated {
public:
    explicit Bone(std::int32_t id = 0) : m_iId(id) {}
    std::int32_t GetId() const { return m_iId; }

private:
    std::int32_t m_iId;
};

} // namespace quarn
