/*
 * Builds and inverts the matrices and does the vector arithmetic for the render queue's transforms
 * and depth sorting. The functions keep no state and return by value, apart from Inverse, which
 * reports success and writes through a reference.
 */
#include "engine/renderqueue/MatrixMath.h"

#include <cmath>
#include <utility>

namespace quarn::math {

Matrix Transpose(const Matrix& m)
{
    Matrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = m.m[c][r];
    return t;
}

bool Inverse(const Matrix& m, Matrix& out)
{
    // Gauss-Jordan with partial pivoting in double precision.
    double a[4][8] = {};
    // The left half starts as m and the right half as the identity; the row steps that turn the
    // left into the identity turn the right into the inverse.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest entry as pivot lets a matrix with a 0 on its diagonal still invert,
        // and keeps rounding errors small.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) < 1e-30) return false;
        for (int c = 0; c < 8; ++c)
            std::swap(a[col][c], a[pivot][c]);
        // Copied first, because the loop below changes a[col][col] itself.
        const double scale = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= factor * a[col][c];
        }
    }
    // The result is written only here, so out may be the same object as m.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = float(a[r][c + 4]);
    return true;
}

Matrix LookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    const Vec3 z = Normalise(Sub(at, eye));
    // With up parallel to the view direction the cross product is zero, and x and y both become
    // zero vectors.
    const Vec3 x = Normalise(Cross(up, z));
    // z and x are perpendicular unit vectors, so y needs no normalising.
    const Vec3 y = Cross(z, x);
    Matrix m;
    m.m[0][0] = x.x, m.m[0][1] = y.x, m.m[0][2] = z.x, m.m[0][3] = 0;
    m.m[1][0] = x.y, m.m[1][1] = y.y, m.m[1][2] = z.y, m.m[1][3] = 0;
    m.m[2][0] = x.z, m.m[2][1] = y.z, m.m[2][2] = z.z, m.m[2][3] = 0;
    m.m[3][0] = -Dot(x, eye), m.m[3][1] = -Dot(y, eye), m.m[3][2] = -Dot(z, eye), m.m[3][3] = 1;
    return m;
}

Matrix RotationZ(float radians)
{
    // Only the upper 2 × 2 block is written; the rest relies on Matrix being the identity by
    // default. A quarter turn takes (1, 0, 0) to (0, 1, 0).
    Matrix m;
    const float c = std::cos(radians), s = std::sin(radians);
    m.m[0][0] = c, m.m[0][1] = s;
    m.m[1][0] = -s, m.m[1][1] = c;
    return m;
}

Matrix RotationQuaternion(float x, float y, float z, float w)
{
    Matrix m;
    m.m[0][0] = 1 - 2 * (y * y + z * z);
    m.m[0][1] = 2 * (x * y + z * w);
    m.m[0][2] = 2 * (x * z - y * w);
    m.m[1][0] = 2 * (x * y - z * w);
    m.m[1][1] = 1 - 2 * (x * x + z * z);
    m.m[1][2] = 2 * (y * z + x * w);
    m.m[2][0] = 2 * (x * z + y * w);
    m.m[2][1] = 2 * (y * z - x * w);
    m.m[2][2] = 1 - 2 * (x * x + y * y);
    return m;
}

Vec3 TransformPoint(const Vec3& p, const Matrix& m)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

Vec3 Add(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 Scale(const Vec3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const Vec3& a)
{
    return std::sqrt(Dot(a, a));
}

Vec3 Normalise(const Vec3& a)
{
    const float length = Length(a);
    return length > 0 ? Scale(a, 1.0f / length) : Vec3{};
}

} // namespace quarn::math
