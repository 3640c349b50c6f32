// The semantic table (every accepted spelling, any letter case) and the matrices a draw
// derives from world, view and projection.
#include "engine/fx/SemanticBinding.h"
#include "engine/fx/EffectMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gfx = pallomir::gfx;
using namespace quarn::fx;

namespace {

// One spelling and the binding it must give. The bit is 0 for each kind other than Matrix.
struct Row {
    const char* semantic;
    SemanticKind kind;
    std::uint32_t bit;
};

TEST(SemanticBinding, EverySpellingOfTheTableBindsInAnyLetterCase)
{
    // Letter case is varied from row to row instead of trying every spelling in every case. The
    // last rows must fail: a longer form of an accepted name, an unrelated word, an empty string
    // and a trailing space.
    const Row rows[] = {
        {"WORLD", SemanticKind::Matrix, kWorld},
        {"worldi", SemanticKind::Matrix, kWorldInverse},
        {"WorldInverse", SemanticKind::Matrix, kWorldInverse},
        {"WORLDIT", SemanticKind::Matrix, kWorldInverseTranspose},
        {"WorldInverseTranspose", SemanticKind::Matrix, kWorldInverseTranspose},
        {"View", SemanticKind::Matrix, kView},
        {"VIEWI", SemanticKind::Matrix, kViewInverse},
        {"viewinverse", SemanticKind::Matrix, kViewInverse},
        {"ViewIT", SemanticKind::Matrix, kViewInverseTranspose},
        {"VIEWINVERSETRANSPOSE", SemanticKind::Matrix, kViewInverseTranspose},
        {"Projection", SemanticKind::Matrix, kProjection},
        {"ProjectionI", SemanticKind::Matrix, kProjectionInverse},
        {"ProjectionIT", SemanticKind::Matrix, kProjectionInverseTranspose},
        {"WorldView", SemanticKind::Matrix, kWorldView},
        {"WorldViewI", SemanticKind::Matrix, kWorldViewInverse},
        {"WorldViewIT", SemanticKind::Matrix, kWorldViewInverseTranspose},
        {"WORLDVIEWPROJ", SemanticKind::Matrix, kWorldViewProjection},
        {"worldviewprojection", SemanticKind::Matrix, kWorldViewProjection},
        {"WorldViewProjI", SemanticKind::Matrix, kWorldViewProjectionInverse},
        {"WorldViewProjIT", SemanticKind::Matrix, kWorldViewProjectionInverseTranspose},
        {"LightColor", SemanticKind::LightColor, 0},
        {"position", SemanticKind::LightPosition, 0},
        {"Direction", SemanticKind::Direction, 0},
        {"World_Camera_Position", SemanticKind::CameraPosition, 0},
        {"WorldCameraPosition", SemanticKind::CameraPosition, 0},
        {"time", SemanticKind::Time, 0},
        // Near misses bind nothing.
        {"WorldViewProjectionInverse", SemanticKind::None, 0},
        {"COLOR", SemanticKind::None, 0},
        {"", SemanticKind::None, 0},
        {"WORLD ", SemanticKind::None, 0},
    };
    // Both fields are compared for each row, and the spelling is printed on failure because the
    // loop goes on after a mismatch.
    for (const Row& row : rows) {
        const SemanticBinding binding = BindSemantic(row.semantic);
        EXPECT_EQ(binding.kind, row.kind) << row.semantic;
        EXPECT_EQ(binding.matrixBit, row.bit) << row.semantic;
    }
    // Pins both ends of the mapping from bit to array index: the first matrix is 0 and the last is
    // kMatrixCount - 1.
    EXPECT_EQ(MatrixIndex(kWorld), 0u);
    EXPECT_EQ(MatrixIndex(kWorldViewProjectionInverseTranspose), kMatrixCount - 1);
}

// Relies on a new Matrix being the identity, so only the diagonal entries that differ are written.
gfx::Matrix Scaled(float x, float y, float z)
{
    gfx::Matrix m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

// The offset sits in the fourth row because points are row vectors: (0, 0, 0, 1) times this matrix
// gives (x, y, z, 1).
gfx::Matrix Translated(float x, float y, float z)
{
    gfx::Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Turns about z. The row vector (1, 0, 0) becomes (cos, sin, 0), so a positive angle carries x
// towards y.
gfx::Matrix Rotated(float angle)
{
    gfx::Matrix m;
    m.m[0][0] = std::cos(angle);
    m.m[0][1] = std::sin(angle);
    m.m[1][0] = -std::sin(angle);
    m.m[1][1] = std::cos(angle);
    return m;
}

// The tolerance is absolute, the same for large and small elements. All sixteen are checked, so
// one run shows every element that is off.
void ExpectNear(const gfx::Matrix& a, const gfx::Matrix& b, const char* what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
}

// Row vectors: a point goes through world, then view, then projection.
TEST(EffectMatrices, ProductsInWorldViewProjectionOrderAndInversesOfEach)
{
    // The uneven scale matters: for a pure rotation the inverse transpose equals the matrix
    // itself, and a mix-up of the two would go unseen.
    const gfx::Matrix world = Scaled(2, 3, 4) * Rotated(0.7f) * Translated(100, -20, 5);
    const gfx::Matrix view = Rotated(-0.3f) * Translated(0, 0, 8);
    // A small perspective matrix: w takes the value of z, and z becomes z - 0.5, so z = 2 ends at
    // depth 1.5 / 2 = 0.75. It can be inverted, since its lower right block has determinant 0.5.
    gfx::Matrix projection;
    projection.m[2][3] = 1;
    projection.m[3][2] = -0.5f;
    projection.m[3][3] = 0;
    EffectMatrices matrices(world, view, projection);
    ExpectNear(matrices.Get(kWorldView), world * view, "world view");
    ExpectNear(matrices.Get(kWorldViewProjection), world * view * projection, "world view projection");

    // Each row lists the bits of a matrix, its inverse and its inverse transpose.
    const std::uint32_t inverses[][3] = {
        {kWorld, kWorldInverse, kWorldInverseTranspose},
        {kView, kViewInverse, kViewInverseTranspose},
        {kProjection, kProjectionInverse, kProjectionInverseTranspose},
        {kWorldView, kWorldViewInverse, kWorldViewInverseTranspose},
        {kWorldViewProjection, kWorldViewProjectionInverse, kWorldViewProjectionInverseTranspose},
    };
    for (const auto& row : inverses) {
        const gfx::Matrix plain = matrices.Get(row[0]);
        // Tests the inverse by its definition instead of against stored numbers; the next line
        // then ties the inverse transpose to it by transposing back.
        ExpectNear(plain * matrices.Get(row[1]), gfx::Matrix{}, "m × inverse");
        ExpectNear(TransposeMatrix(matrices.Get(row[2])), matrices.Get(row[1]), "inverse transpose");
    }
}

TEST(EffectMatrices, ASingularMatrixInvertsToTheIdentityAndSaysSo)
{
    // Starts as a translation, so the identity check fails if InvertMatrix leaves the output
    // untouched.
    gfx::Matrix out = Translated(1, 2, 3);
    EXPECT_FALSE(InvertMatrix(Scaled(1, 0, 1), out));
    ExpectNear(out, gfx::Matrix{}, "singular");
    // The same output is used again, which also shows that a successful call overwrites what the
    // failed one left.
    EXPECT_TRUE(InvertMatrix(Translated(1, 2, 3), out));
    ExpectNear(out, Translated(-1, -2, -3), "translation");
}

} // namespace
