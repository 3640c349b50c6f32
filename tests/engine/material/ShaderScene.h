#pragma once
// A small scene for drawing the built-in shader pairs: a sphere with every vertex attribute
// the pairs read (two bones for skinning), a camera, five point lights, procedural textures
// registered in the texture manager, and the constant registers the render queue fills.
#include "engine/core/Core.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pallomir::test {

using Matrix = pallomir::gfx::Matrix;

Matrix Transposed(const Matrix& m);
Matrix Inverted(const Matrix& m);
Matrix RotationX(float angle);
Matrix RotationY(float angle);
Matrix RotationZ(float angle);
Matrix LookAtLH(const float eye[3], const float at[3]);
Matrix PerspectiveFovLH(float fov, float aspect, float zn, float zf);

// Textures registered under these names: a checker, the checker with an alpha mask, a
// normal map of round bumps, a cube map with one hue and a checker per face, and a black
// picture with a white bar and a bright spot (for the blurs).
inline constexpr const char* kChecker = "test_checker";
inline constexpr const char* kMasked = "test_masked";
inline constexpr const char* kBumps = "test_bumps";
inline constexpr const char* kSky = "test_sky";
inline constexpr const char* kPicture = "test_picture";
void RegisterTestTextures();

struct PointLight {
    float position[3];
    float color[4];
    float ambient[4];
};
inline constexpr int kLightCount = 5;
extern const std::array<PointLight, kLightCount> kLights;
inline constexpr float kEye[3] = {0.0f, 0.0f, -3.0f};

// A unit sphere in one vertex buffer per stream, in the core's stream layout.
class Sphere {
public:
    Sphere();
    // Binds the streams of the layout's elements and the indices.
    void Bind(const std::vector<pallomir::gfx::VertexElement>& elements) const;
    void Draw() const;

private:
    std::array<std::unique_ptr<pallomir::gfx::VertexBuffer>, 8> m_streams;
    std::unique_ptr<pallomir::gfx::IndexBuffer> m_indices;
    std::uint32_t m_vertexCount = 0;
    std::uint32_t m_triangleCount = 0;
};

// The per-object registers: W·V·P (c0), W (c4), W's inverse (c8), V·P (c56), as the render
// queue lays them out.
void SetObjectConstants(const Matrix& world);
void SetVertexConstant(std::uint32_t reg, float x, float y, float z, float w);
void SetPixelConstant(std::uint32_t reg, float x, float y, float z, float w);

} // namespace pallomir::test
