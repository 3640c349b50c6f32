/*
 * Starts the engine offscreen for each test, draws a material's passes into a small picture and
 * reads it back as bytes. SetUp has to succeed first, because the buffers here are created on the
 * device of the Core singleton. DrawSphere and DrawQuad make their geometry and pass a callback to
 * Draw, which calls it once between BeginPass and EndPass of each pass. The bytes Draw returns are
 * what Golden compares with a stored picture. TearDown releases the managers before the core that
 * owns the device.
 */
#include "FXMaterialScene.h"

#include "DemoSys/CTQStreamDispatcher.h"
#include "GfxTestSupport.h"
#include "IO/CTQLog.h"
#include "engine/material/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "support/OffscreenParameters.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gfx = pallomir::gfx;

namespace pallomir::test {

namespace {

// Copies the vector byte for byte into a new vertex buffer, so T must be trivially copyable. Four
// positions of three floats give 4 * 12 = 48 bytes.
template <class T> std::unique_ptr<gfx::VertexBuffer> MakeBuffer(const std::vector<T>& data)
{
    auto buffer = quarn::Core::Instance().GetDevice()->CreateVertexBuffer(
        std::uint32_t(data.size() * sizeof(T)), 0, 0, gfx::POOL_MANAGED);
    void* bits = nullptr;
    buffer->Lock(0, 0, &bits, 0);
    std::memcpy(bits, data.data(), data.size() * sizeof(T));
    buffer->Unlock();
    return buffer;
}

} // namespace

void FXMaterialFixture::SetUp()
{
    // Makes Mesa render in software, so pictures do not depend on the graphics card. It has to be
    // set before TQInit brings up the device.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const std::filesystem::path effects =
        std::filesystem::path(PALLOMIR_SOURCE_DIR) / "tests/engine/fx/effects";
    // Subfolders are flattened: only the file name is kept, so two effects of the same name in
    // different folders would replace each other. Overwriting lets every test's SetUp repeat the
    // copy.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(effects))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    // On failure the assertion leaves SetUp at once; GoogleTest then skips the test body but still
    // runs TearDown.
    ASSERT_EQ(core.TQInit(nullptr, OffscreenParameters(kFxSize, kFxSize, quarn::TQFMT_A8R8G8B8)),
              quarn::S_OK);
    core.TQSetDefaultStates();
    quarn::TextureManager::Instance();
    quarn::ShaderManager::Instance().RegisterBuiltIns();
    RegisterTestTextures();
    core.SetClearColor(0xFF182028u);
}

void FXMaterialFixture::TearDown()
{
    // Managers go first, while the device their shaders and textures were made on still exists.
    quarn::ShaderManager::Release();
    quarn::TextureManager::Release();
    core.TQShutdown();
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().Reset();
}

// Closes the logs before reading so that buffered lines are in the file. A file that cannot be
// opened yields an empty string.
std::string FXMaterialFixture::ReadLog(const char* file)
{
    Tolvark::IO::CTQLog::Instance().CloseAll();
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Asking for more lights than kLights holds gives all of them rather than reading past the end.
quarn::fx::FXDrawContext FXMaterialFixture::SphereContext(std::size_t lights)
{
    quarn::fx::FXDrawContext context;
    const float origin[3] = {0, 0, 0};
    context.world = RotationY(0.6f) * RotationX(0.35f);
    context.view = LookAtLH(kEye, origin);
    context.projection = PerspectiveFovLH(0.9f, 1.0f, 0.5f, 20.0f);
    for (std::size_t i = 0; i < lights && i < kLights.size(); ++i) {
        quarn::fx::FXLight light;
        std::memcpy(light.position, kLights[i].position, sizeof light.position);
        light.color = gfx::ColorValue{kLights[i].color[0], kLights[i].color[1], kLights[i].color[2],
                                      kLights[i].color[3]};
        context.lights.push_back(light);
    }
    // The same eye point builds the view matrix, so camera-dependent lighting agrees with the
    // view.
    std::memcpy(context.camera, kEye, sizeof context.camera);
    context.time = 2.5f;
    return context;
}

quarn::fx::FXDrawContext FXMaterialFixture::QuadContext()
{
    return quarn::fx::FXDrawContext{};
}

std::vector<std::uint8_t> FXMaterialFixture::Draw(quarn::fx::FXMaterial& material,
                                                  const quarn::fx::FXDrawContext& context,
                                                  const std::function<void()>& geometry)
{
    core.TQSetDefaultStates();
    core.TQSetViewport(false, 0, 0, int(kFxSize), int(kFxSize));
    core.TQBeginRender(true);
    // Must live until the last pass has drawn; it is unset on the core before it is destroyed at
    // the end of the function.
    std::unique_ptr<gfx::VertexDeclaration> declaration;
    if (!material.GetVertexElements().empty())
        declaration = core.GetDevice()->CreateVertexDeclaration(material.GetVertexElements().data());
    core.TQSetVertexDeclaration(declaration.get());
    const unsigned passes = material.Begin(context);
    // A non-fatal check, since a fatal one cannot be used in a function that returns a value. With
    // zero passes the loop is skipped and the cleared picture is returned.
    EXPECT_GT(passes, 0u);
    for (unsigned pass = 0; pass < passes; ++pass) {
        EXPECT_TRUE(material.BeginPass(pass));
        geometry();
        material.EndPass();
    }
    material.End();
    core.TQSetVertexDeclaration(nullptr);
    core.TQEndRender(false, nullptr);
    std::vector<std::uint8_t> rgba;
    EXPECT_GE(core.TQReadBackBuffer(gfx::ReadbackFormat::Rgba, rgba), 0);
    return rgba;
}

std::vector<std::uint8_t> FXMaterialFixture::DrawSphere(quarn::fx::FXMaterial& material,
                                                        const quarn::fx::FXDrawContext& context)
{
    const Sphere sphere;
    // The callback runs before Draw returns, so capturing the local sphere by reference is sound.
    return Draw(material, context, [&] {
        sphere.Bind(material.GetVertexElements());
        sphere.Draw();
    });
}

std::vector<std::uint8_t> FXMaterialFixture::DrawQuad(quarn::fx::FXMaterial& material,
                                                      const quarn::fx::FXDrawContext& context)
{
    const Quad quad;
    return Draw(material, context, [&] {
        quad.Bind();
        quad.Draw();
    });
}

bool FXMaterialFixture::Golden(const std::string& name, const std::vector<std::uint8_t>& rgba,
                               std::string& message)
{
    // The prefix separates these pictures from other golden sets: stdmat_diffuse is looked up as
    // fxmaterial_stdmat_diffuse.
    return gfx::test::MatchesGolden("fxmaterial_" + name, kFxSize, kFxSize, rgba, 2, &message);
}

// Corners run top left, top right, bottom left, bottom right. They are already clip coordinates
// when all matrices are the identity, and v grows downwards, so (-1, 1) gets (0, 0).
Quad::Quad()
{
    const std::vector<std::array<float, 3>> positions = {
        {-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    const std::vector<std::array<float, 2>> uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    m_positions = MakeBuffer(positions);
    m_uvs = MakeBuffer(uvs);
    // Both triangles wind clockwise on screen, so a cull mode treats them alike.
    const std::uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    m_indices = quarn::Core::Instance().GetDevice()->CreateIndexBuffer(sizeof indices, 0, gfx::TQFMT_INDEX16,
                                                                       gfx::POOL_MANAGED);
    void* bits = nullptr;
    m_indices->Lock(0, 0, &bits, 0);
    std::memcpy(bits, indices, sizeof indices);
    m_indices->Unlock();
}

// The strides are three floats (12 bytes) and two floats (8 bytes). The vertex declaration is not
// set here; the caller does that.
void Quad::Bind() const
{
    quarn::Core& core = quarn::Core::Instance();
    core.TQSetStreamSource(0, m_positions.get(), 12);
    core.TQSetStreamSource(2, m_uvs.get(), 8);
    core.TQSetIndices(m_indices.get());
}

void Quad::Draw() const
{
    // Four vertices and two triangles, matching the arrays in the constructor.
    quarn::Core::Instance().TQDrawIndexed(0, 0, 4, 0, 2);
}

} // namespace pallomir::test
