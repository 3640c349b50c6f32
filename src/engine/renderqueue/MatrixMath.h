#pragma once
// Matrix and vector helpers in the Direct3D convention: row vectors, p' = p × M, the
// translation in the fourth row, and in A × B the matrix A applies first.
#include "platform/gfx/GfxTypes.h"

namespace quarn::math {

using Matrix = pallomir::gfx::Matrix;
using Vec3 = pallomir::gfx::Vector3;

Matrix Transpose(const Matrix& m);
// The inverse; a singular matrix leaves out untouched and answers false.
bool Inverse(const Matrix& m, Matrix& out);
// Left-handed look-at: z towards the target, x = up × z, y = z × x.
Matrix LookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix RotationZ(float radians);
// The rotation of a unit quaternion (x, y, z, w).
Matrix RotationQuaternion(float x, float y, float z, float w);
// p × M with w = 1, the result's w dropped (affine matrices).
Vec3 TransformPoint(const Vec3& p, const Matrix& m);

Vec3 Add(const Vec3& a, const Vec3& b);
Vec3 Sub(const Vec3& a, const Vec3& b);
Vec3 Scale(const Vec3& a, float s);
Vec3 Cross(const Vec3& a, const Vec3& b);
float Dot(const Vec3& a, const Vec3& b);
float Length(const Vec3& a);
// A vector of length 0 stays (0, 0, 0).
Vec3 Normalise(const Vec3& a);

} // namespace quarn::math
