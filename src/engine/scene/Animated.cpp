/*
 * Computes where a moving object stands from its controller, its parent and its custom
 * transformation. Animate and GetTransformAt share Compose, but only Animate stores the result.
 * Animate takes the matrix the parent holds at that moment, so a parent has to be animated before
 * its children; GetTransformAt asks the parent for the same time instead.
 */
#include "engine/scene/Animated.h"

#include "engine/renderqueue/MatrixMath.h"

#include <algorithm>
#include <cmath>

namespace gfx = pallomir::gfx;

namespace quarn {

gfx::Matrix Animated::Compose(float seconds, const gfx::Matrix* parentWorld) const
{
    gfx::Matrix world;
    m_transformation.Evaluate(seconds, world);
    if (parentWorld && m_byInheritParent) world = world * *parentWorld;
    if (m_byCustom) {
        gfx::Matrix custom = math::RotationQuaternion(m_customRotation[0], m_customRotation[1],
                                                      m_customRotation[2], m_customRotation[3]);
        const float scale[3] = {m_customScale.x, m_customScale.y, m_customScale.z};
        // Points are row vectors here, with the move in row 3, so scaling the columns acts after
        // the rotation: a scale of (2, 1, 1) doubles the x of the rotated point.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                custom.m[r][c] *= scale[c];
        custom.m[3][0] = m_customTranslation.x;
        custom.m[3][1] = m_customTranslation.y;
        custom.m[3][2] = m_customTranslation.z;
        // Multiplied last, so the custom part acts along world axes, after the parent's movement.
        world = world * custom;
    }
    return world;
}

void Animated::Animate(float seconds)
{
    gfx::Matrix parentWorld;
    const bool hasParent = GetParent() != nullptr;
    if (hasParent) GetParent()->GetWorldMatrix(parentWorld);
    m_world = Compose(seconds, hasParent ? &parentWorld : nullptr);
    SceneObject::Animate(seconds);
}

void Animated::GetTransformAt(float seconds, gfx::Matrix& out) const
{
    gfx::Matrix parentWorld;
    const bool hasParent = GetParent() != nullptr;
    if (hasParent) GetParent()->GetTransformAt(seconds, parentWorld);
    out = Compose(seconds, hasParent ? &parentWorld : nullptr);
}

void Animated::SetCustomTranslation(const gfx::Vector3& t)
{
    m_customTranslation = t;
    m_byCustom = 1;
}

void Animated::SetCustomScale(const gfx::Vector3& s)
{
    m_customScale = s;
    m_byCustom = 1;
}

void Animated::SetCustomRotation(const gfx::Vector3& axis, float radians)
{
    const gfx::Vector3 n = math::Normalise(axis);
    // A quaternion holds half the angle: a quarter turn about z gives (0, 0, 0.707, 0.707).
    const float s = std::sin(radians / 2);
    m_customRotation[0] = n.x * s;
    m_customRotation[1] = n.y * s;
    m_customRotation[2] = n.z * s;
    m_customRotation[3] = std::cos(radians / 2);
    m_byCustom = 1;
}

void Animated::GetCustomRotation(gfx::Vector3& axis, float& radians) const
{
    // Rounding can push w slightly past 1, where acos would return NaN.
    const float w = std::clamp(m_customRotation[3], -1.0f, 1.0f);
    radians = 2 * std::acos(w);
    const float s = std::sqrt(std::max(0.0f, 1 - w * w));
    // The axis was stored multiplied by this sine, so near zero it cannot be recovered by
    // division.
    if (s < 1e-6f) {
        axis = {0, 0, 0};
        radians = 0;
        return;
    }
    axis = {m_customRotation[0] / s, m_customRotation[1] / s, m_customRotation[2] / s};
}

} // namespace quarn
