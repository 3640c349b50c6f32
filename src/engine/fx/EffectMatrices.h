#pragma once
// The matrices an effect may declare, derived from the world, view and projection of a
// draw with row vectors as Direct3D writes them (products world × view × projection,
// inverse transposes as the transpose of the inverse). Only the matrices of the mask are
// computed, and each product at most once.
#include "engine/fx/SemanticBinding.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>

namespace quarn::fx {

// False for a singular matrix; `out` is then the identity (D3DXMatrixInverse would leave
// its output undefined).
bool InvertMatrix(const pallomir::gfx::Matrix& m, pallomir::gfx::Matrix& out);
pallomir::gfx::Matrix TransposeMatrix(const pallomir::gfx::Matrix& m);

class EffectMatrices {
public:
    EffectMatrices(const pallomir::gfx::Matrix& world, const pallomir::gfx::Matrix& view,
                   const pallomir::gfx::Matrix& projection);
    // The matrix of one bit of the mask.
    pallomir::gfx::Matrix Get(std::uint32_t bit);

private:
    const pallomir::gfx::Matrix& WorldView();
    const pallomir::gfx::Matrix& WorldViewProjection();

    pallomir::gfx::Matrix m_world, m_view, m_projection;
    pallomir::gfx::Matrix m_worldView, m_worldViewProjection;
    bool m_haveWorldView = false;
    bool m_haveWorldViewProjection = false;
};

} // namespace quarn::fx
