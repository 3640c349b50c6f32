#pragma once
// What the engine binds to an effect parameter by its semantic (any letter case): one of
// fifteen matrices derived from world, view and projection, a light's position or colour,
// the camera position or the time. The matrix kinds are also the bits of a material's mask,
// so that a draw computes only the matrices its effect declares.
#include <cstdint>
#include <string>

namespace quarn::fx {

enum class SemanticKind {
    None,          // not bound: the parameter is offered to the editor
    Matrix,        // `matrixBit` says which
    LightColor,    // appended to the light colours
    LightPosition, // appended to the light positions
    Direction,     // directional lights are not bound (logged); the parameter stays tweakable
    CameraPosition,
    Time
};

// One bit per matrix, in the order of the binding table.
enum MatrixBit : std::uint32_t {
    kWorld = 0x0001,
    kWorldInverse = 0x0002,
    kWorldInverseTranspose = 0x0004,
    kView = 0x0008,
    kViewInverse = 0x0010,
    kViewInverseTranspose = 0x0020,
    kProjection = 0x0040,
    kProjectionInverse = 0x0080,
    kProjectionInverseTranspose = 0x0100,
    kWorldView = 0x0200,
    kWorldViewInverse = 0x0400,
    kWorldViewInverseTranspose = 0x0800,
    kWorldViewProjection = 0x1000,
    kWorldViewProjectionInverse = 0x2000,
    kWorldViewProjectionInverseTranspose = 0x4000,
};
inline constexpr unsigned kMatrixCount = 15;

struct SemanticBinding {
    SemanticKind kind = SemanticKind::None;
    std::uint32_t matrixBit = 0;
};

SemanticBinding BindSemantic(const std::string& semantic);

// The index (0 ... 14) of a single matrix bit.
unsigned MatrixIndex(std::uint32_t bit);

} // namespace quarn::fx
