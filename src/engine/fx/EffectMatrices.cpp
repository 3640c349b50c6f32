/*
 * Derives the matrices an effect asks for from one draw's world, view and projection. Get takes a
 * single mask bit; the two products are computed on first use and cached behind flags, while
 * inverses and transposes are worked out again on each call. The cached products are never
 * invalidated, so an object serves one set of matrices.
 */
#include "engine/fx/EffectMatrices.h"

#include "engine/renderqueue/MatrixMath.h"

namespace gfx = pallomir::gfx;

namespace quarn::fx {

bool InvertMatrix(const gfx::Matrix& m, gfx::Matrix& out)
{
    if (quarn::math::Inverse(m, out)) return true;
    // Effects read the inverse of a singular matrix as the identity.
    out = gfx::Matrix{};
    return false;
}

gfx::Matrix TransposeMatrix(const gfx::Matrix& m)
{
    return quarn::math::Transpose(m);
}

EffectMatrices::EffectMatrices(const gfx::Matrix& world, const gfx::Matrix& view,
                               const gfx::Matrix& projection)
    : m_world(world), m_view(view), m_projection(projection)
{
}

const gfx::Matrix& EffectMatrices::WorldView()
{
    if (!m_haveWorldView) {
        m_worldView = m_world * m_view;
        m_haveWorldView = true;
    }
    return m_worldView;
}

const gfx::Matrix& EffectMatrices::WorldViewProjection()
{
    if (!m_haveWorldViewProjection) {
        // Goes through WorldView, so an effect that wants both products multiplies world by view
        // once.
        m_worldViewProjection = WorldView() * m_projection;
        m_haveWorldViewProjection = true;
    }
    return m_worldViewProjection;
}

gfx::Matrix EffectMatrices::Get(std::uint32_t bit)
{
    // The success flag is dropped: a world matrix with a zero scale, for example, yields the
    // identity here, and the inverse transpose built from it is the identity too.
    auto inverse = [](const gfx::Matrix& m) {
        gfx::Matrix out;
        InvertMatrix(m, out);
        return out;
    };
    switch (bit) {
    case kWorld:
        return m_world;
    case kWorldInverse:
        return inverse(m_world);
    case kWorldInverseTranspose:
        return TransposeMatrix(inverse(m_world));
    case kView:
        return m_view;
    case kViewInverse:
        return inverse(m_view);
    case kViewInverseTranspose:
        return TransposeMatrix(inverse(m_view));
    case kProjection:
        return m_projection;
    case kProjectionInverse:
        return inverse(m_projection);
    case kProjectionInverseTranspose:
        return TransposeMatrix(inverse(m_projection));
    case kWorldView:
        return WorldView();
    case kWorldViewInverse:
        return inverse(WorldView());
    case kWorldViewInverseTranspose:
        return TransposeMatrix(inverse(WorldView()));
    case kWorldViewProjection:
        return WorldViewProjection();
    case kWorldViewProjectionInverse:
        return inverse(WorldViewProjection());
    case kWorldViewProjectionInverseTranspose:
        return TransposeMatrix(inverse(WorldViewProjection()));
    // A value that is not exactly one known bit, such as two bits joined, gets a default matrix.
    default:
        return gfx::Matrix{};
    }
}

} // namespace quarn::fx
