/*
 * Turns a parameter's semantic into what the engine binds to it, by searching a fixed table for
 * the upper-cased text. Text that matches no row gives the default binding, kind None with no
 * matrix bit, and MatrixIndex turns a bit from the table into an index.
 */
#include "engine/fx/SemanticBinding.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace quarn::fx {

namespace {

struct Row {
    const char* semantic;
    SemanticKind kind;
    std::uint32_t bit;
};

// Semantics must be in capitals here, because only the searched text is converted. Whole strings
// are compared, so WORLD does not catch WORLDVIEW and the order of the rows does not matter.
// Several spellings may share one bit.
constexpr Row kTable[] = {
    {"WORLD", SemanticKind::Matrix, kWorld},
    {"WORLDI", SemanticKind::Matrix, kWorldInverse},
    {"WORLDINVERSE", SemanticKind::Matrix, kWorldInverse},
    {"WORLDIT", SemanticKind::Matrix, kWorldInverseTranspose},
    {"WORLDINVERSETRANSPOSE", SemanticKind::Matrix, kWorldInverseTranspose},
    {"VIEW", SemanticKind::Matrix, kView},
    {"VIEWI", SemanticKind::Matrix, kViewInverse},
    {"VIEWINVERSE", SemanticKind::Matrix, kViewInverse},
    {"VIEWIT", SemanticKind::Matrix, kViewInverseTranspose},
    {"VIEWINVERSETRANSPOSE", SemanticKind::Matrix, kViewInverseTranspose},
    {"PROJECTION", SemanticKind::Matrix, kProjection},
    {"PROJECTIONI", SemanticKind::Matrix, kProjectionInverse},
    {"PROJECTIONIT", SemanticKind::Matrix, kProjectionInverseTranspose},
    {"WORLDVIEW", SemanticKind::Matrix, kWorldView},
    {"WORLDVIEWI", SemanticKind::Matrix, kWorldViewInverse},
    {"WORLDVIEWIT", SemanticKind::Matrix, kWorldViewInverseTranspose},
    {"WORLDVIEWPROJ", SemanticKind::Matrix, kWorldViewProjection},
    {"WORLDVIEWPROJECTION", SemanticKind::Matrix, kWorldViewProjection},
    {"WORLDVIEWPROJI", SemanticKind::Matrix, kWorldViewProjectionInverse},
    {"WORLDVIEWPROJIT", SemanticKind::Matrix, kWorldViewProjectionInverseTranspose},
    {"LIGHTCOLOR", SemanticKind::LightColor, 0},
    {"POSITION", SemanticKind::LightPosition, 0},
    {"DIRECTION", SemanticKind::Direction, 0},
    {"WORLD_CAMERA_POSITION", SemanticKind::CameraPosition, 0},
    {"WORLDCAMERAPOSITION", SemanticKind::CameraPosition, 0},
    {"TIME", SemanticKind::Time, 0},
};

} // namespace

SemanticBinding BindSemantic(const std::string& semantic)
{
    std::string upper = semantic;
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char above 127 can give.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const Row& row : kTable)
        if (upper == row.semantic) return SemanticBinding{row.kind, row.bit};
    return {};
}

unsigned MatrixIndex(std::uint32_t bit)
{
    // Counts the zeros below the lowest set bit: kWorldViewProjection, 0x1000, gives 12. A bit of
    // 0, as the other kinds carry, would give 32, outside the matrix range, so call this only for
    // Matrix bindings.
    return static_cast<unsigned>(std::countr_zero(bit));
}

} // namespace quarn::fx
