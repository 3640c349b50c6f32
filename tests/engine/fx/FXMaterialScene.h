#pragma once
// The engine started offscreen for FX material tests: core, texture manager with the test
// textures, shader manager with its built-ins (the standard material effect among them),
// and the test effect files (those by others too) copied into the test's directory, where the data-file
// opener finds them by name. Draws a material's passes over the sphere or a screen quad.
#include "ShaderScene.h"

#include "engine/fx/FXMaterial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pallomir::test {

inline constexpr std::uint32_t kFxSize = 64;

class FXMaterialFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string ReadLog(const char* file);
    // The scene of the shader tests: the sphere turned, seen from kEye, lit by `lights` of
    // its five lights.
    static quarn::fx::FXDrawContext SphereContext(std::size_t lights);
    // World, view and projection the identity: the quad fills the picture.
    static quarn::fx::FXDrawContext QuadContext();
    // Every pass of the material's technique over the sphere or the quad; the picture as
    // RGBA bytes, rows top first.
    std::vector<std::uint8_t> DrawSphere(quarn::fx::FXMaterial& material,
                                         const quarn::fx::FXDrawContext& context);
    std::vector<std::uint8_t> DrawQuad(quarn::fx::FXMaterial& material,
                                       const quarn::fx::FXDrawContext& context);
    static bool Golden(const std::string& name, const std::vector<std::uint8_t>& rgba, std::string& message);

    quarn::Core& core = quarn::Core::Instance();

private:
    std::vector<std::uint8_t> Draw(quarn::fx::FXMaterial& material, const quarn::fx::FXDrawContext& context,
                                   const std::function<void()>& geometry);
};

// A screen quad in the core's stream layout: positions (stream 0) and texture coordinates
// (stream 2).
class Quad {
public:
    Quad();
    void Bind() const;
    void Draw() const;

private:
    std::unique_ptr<pallomir::gfx::VertexBuffer> m_positions, m_uvs;
    std::unique_ptr<pallomir::gfx::IndexBuffer> m_indices;
};

} // namespace pallomir::test
