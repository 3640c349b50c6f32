/*
 * Multiplies 4x4 matrices row by column; with row vectors, A * B applies A first and then B.
 */
#include "platform/gfx/GfxTypes.h"

namespace pallomir::gfx {

Matrix Matrix::operator*(const Matrix& rhs) const
{
    Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[r][k] * rhs.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

} // namespace pallomir::gfx
