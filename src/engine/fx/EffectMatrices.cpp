#include "engine/fx/EffectMatrices.h"

#include <cmath>
#include <utility>

namespace gfx = pallomir::gfx;

namespace quarn::fx {

bool InvertMatrix(const gfx::Matrix& m, gfx::Matrix& out)
{
    // Gauss-Jordan elimination with partial pivoting, in double precision: world matrices
    // with large translations lose too much in single precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-12) {
            out = gfx::Matrix{};
            return false;
        }
        if (pivot != col) std::swap(a[pivot], a[col]);
        const double scale = 1.0 / a[col][col];
        for (double& value : a[col])
            value *= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= factor * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = static_cast<float>(a[r][c + 4]);
    return true;
}

gfx::Matrix TransposeMatrix(const gfx::Matrix& m)
{
    gfx::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[c][r];
    return out;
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
        m_worldViewProjection = WorldView() * m_projection;
        m_haveWorldViewProjection = true;
    }
    return m_worldViewProjection;
}

gfx::Matrix EffectMatrices::Get(std::uint32_t bit)
{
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
    default:
        return gfx::Matrix{};
    }
}

} // namespace quarn::fx
