/*
 * Supplies what a shader test needs to draw a lit, textured sphere: transform matrices, procedural
 * textures, vertex and index buffers and the shader constants. Everything goes through the one
 * Core instance, so the device must be initialised before textures are registered or a Sphere is
 * built. For a draw, the view and projection are set in Core, SetObjectConstants derives the
 * matrix registers from them, Sphere::Bind attaches the streams a declaration asks for, and
 * Sphere::Draw issues the call. The matrices follow the row-vector convention, with the
 * translation in the last row, and are transposed where the registers need columns.
 */
#include "ShaderScene.h"

#include "engine/renderqueue/MatrixMath.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace gfx = pallomir::gfx;

namespace pallomir::test {

Matrix Transposed(const Matrix& m)
{
    return quarn::math::Transpose(m);
}

// The test matrices are all invertible.
Matrix Inverted(const Matrix& m)
{
    Matrix out;
    quarn::math::Inverse(m, out);
    return out;
}

// Writes only the four elements that change, so it needs a default Matrix to be the identity, as
// do the two rotations below. With row vectors a positive angle turns +Y towards +Z.
Matrix RotationX(float angle)
{
    Matrix m;
    m.m[1][1] = std::cos(angle);
    m.m[1][2] = std::sin(angle);
    m.m[2][1] = -std::sin(angle);
    m.m[2][2] = std::cos(angle);
    return m;
}

// The signs are mirrored compared with the other two so that the sense of rotation stays the same:
// a quarter turn takes +Z to +X.
Matrix RotationY(float angle)
{
    Matrix m;
    m.m[0][0] = std::cos(angle);
    m.m[0][2] = -std::sin(angle);
    m.m[2][0] = std::sin(angle);
    m.m[2][2] = std::cos(angle);
    return m;
}

Matrix RotationZ(float angle)
{
    Matrix m;
    m.m[0][0] = std::cos(angle);
    m.m[0][1] = std::sin(angle);
    m.m[1][0] = -std::sin(angle);
    m.m[1][1] = std::cos(angle);
    return m;
}

namespace {

using Vec = std::array<float, 3>;

// The vector must not have zero length, since the components are divided by it.
Vec Normalised(Vec v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// Builds the camera axes from the viewing direction and a fixed up vector (0, 1, 0). The eye must
// differ from the target and must not look straight up or down, or a zero vector would be
// normalised. With the eye at (0, 0, -5) looking at the origin, the axes are those of the world
// and the last row holds 5 for z, so the origin lies at depth 5.
Matrix LookAtLH(const float eye[3], const float at[3])
{
    const Vec e = {eye[0], eye[1], eye[2]};
    const Vec z = Normalised({at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]});
    const Vec x = Normalised(Cross({0, 1, 0}, z));
    // Already of unit length, because z and x are unit vectors at right angles.
    const Vec y = Cross(z, x);
    Matrix m;
    // The axes go into the columns, so multiplying a row vector takes its dot product with each
    // axis.
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = x[i];
        m.m[i][1] = y[i];
        m.m[i][2] = z[i];
    }
    m.m[3][0] = -Dot(x, e);
    m.m[3][1] = -Dot(y, e);
    m.m[3][2] = -Dot(z, e);
    return m;
}

// The angle is the vertical one, in radians. Depth runs from 0 at the near plane to 1 at the far
// one: with zn 1 and zf 11 the factors are 1.1 and -1.1, so z = 1 gives 0 and z = 11 gives 11,
// which is 1 after division by w = 11.
Matrix PerspectiveFovLH(float fov, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fov / 2.0f);
    Matrix m;
    m.m[0][0] = yScale / aspect;
    m.m[1][1] = yScale;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    // Clears the identity's 1, so that w is exactly the view-space depth.
    m.m[3][3] = 0.0f;
    return m;
}

const std::array<PointLight, kLightCount> kLights = {{
    {{-2.5f, 2.5f, -3.0f}, {1.0f, 0.85f, 0.7f, 1.0f}, {0.30f, 0.30f, 0.35f, 1.0f}},
    {{3.0f, -1.0f, -2.5f}, {0.25f, 0.35f, 1.0f, 1.0f}, {0.02f, 0.02f, 0.06f, 1.0f}},
    {{0.0f, -3.0f, -1.5f}, {0.2f, 0.8f, 0.2f, 1.0f}, {0.0f, 0.03f, 0.0f, 1.0f}},
    {{2.5f, 3.0f, -1.0f}, {0.8f, 0.2f, 0.7f, 1.0f}, {0.03f, 0.0f, 0.03f, 1.0f}},
    {{-3.0f, -0.5f, -1.0f}, {0.1f, 0.6f, 0.6f, 1.0f}, {0.0f, 0.02f, 0.02f, 1.0f}},
}};

namespace {

// A texture of the manager made from ARGB texels (rows top first), one level.
class TestTexture : public quarn::ITexture {
public:
    // Calls the texel function once for each texel of each face, with face 0 alone for a flat
    // texture. The function is used only during construction and needn't outlive it.
    TestTexture(const char* name, std::uint32_t size,
                const std::function<std::uint32_t(int, int, int)>& texel, bool cube)
        : ITexture(name)
    {
        quarn::Core& core = quarn::Core::Instance();
        auto texture = cube ? core.TQCreateCubeTexture(size, 1)
                            : core.TQCreateTexture(size, size, 1, gfx::TQFMT_A8R8G8B8);
        for (int face = 0; face < (cube ? 6 : 1); ++face) {
            gfx::LockedRect locked;
            texture->LockRect(std::uint32_t(face), 0, &locked, nullptr, 0);
            for (std::uint32_t y = 0; y < size; ++y)
                for (std::uint32_t x = 0; x < size; ++x) {
                    // Rows are stepped by the locked pitch and not by size * 4, as a row in memory
                    // may be wider than its texels.
                    const std::uint32_t value = texel(face, int(x), int(y));
                    std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * std::uint32_t(locked.pitch) +
                                    x * 4,
                                &value, 4);
                }
            texture->UnlockRect(std::uint32_t(face), 0);
        }
        Adopt(std::move(texture));
        m_byCube = cube ? 1 : 0;
    }
    bool Load() override { return true; }
};

// Clamps each channel to 0 to 1 before scaling, so no channel can spill into its neighbour's byte.
// The value 0.5 becomes 127.5 and rounds to 128.
std::uint32_t Argb(float r, float g, float b, float a = 1.0f)
{
    auto byte = [](float v) {
        return std::uint32_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Squares of 8 texels: (0, 0) is pale, (8, 0) is orange, and (8, 8) is pale again.
std::uint32_t Checker(int x, int y)
{
    return ((x / 8 + y / 8) & 1) ? 0xFFE08030u : 0xFFF0F0E0u;
}

// Round bumps on a 16-texel grid, as tangent-space normals in colour.
std::uint32_t Bump(int x, int y)
{
    // Maps texel centres of a cell to a range symmetric about zero: column 0 gives -0.9375 and
    // column 15 gives 0.9375.
    const float u = float(x % 16) / 8.0f - 1.0f + 1.0f / 16.0f;
    const float v = float(y % 16) / 8.0f - 1.0f + 1.0f / 16.0f;
    const float r2 = u * u + v * v;
    Vec n = {0.0f, 0.0f, 1.0f};
    // Inside the bump the normal leans away from the centre, more so towards the rim; outside it
    // stays straight up.
    if (r2 < 0.8f) n = Normalised({u * 1.5f, v * 1.5f, 1.0f});
    // Moves each component from -1 to 1 into 0 to 1, so a flat spot is stored as 0xFF8080FF.
    return Argb(n[0] * 0.5f + 0.5f, n[1] * 0.5f + 0.5f, n[2] * 0.5f + 0.5f);
}

// Each face has a hue of its own, so a reflection that reads the wrong face is visible, and the
// checks of 4 texels show the direction within the face.
std::uint32_t Sky(int face, int x, int y)
{
    static const float hues[6][3] = {{1.0f, 0.25f, 0.2f},  {0.2f, 0.9f, 0.9f}, {0.8f, 0.9f, 1.0f},
                                     {0.45f, 0.3f, 0.15f}, {0.3f, 0.9f, 0.3f}, {1.0f, 0.9f, 0.2f}};
    const float shade = ((x / 4 + y / 4) & 1) ? 1.0f : 0.55f;
    return Argb(hues[face][0] * shade, hues[face][1] * shade, hues[face][2] * shade);
}

// The tests run in order of priority: a white bar over the full height, then a yellow square of 8
// texels, then a background that is darker in the upper half.
std::uint32_t Picture(int x, int y)
{
    if (x >= 28 && x < 32) return 0xFFFFFFFFu;
    if (x >= 42 && x < 50 && y >= 10 && y < 18) return 0xFFFFE040u;
    return y < 32 ? 0xFF202020u : 0xFF404040u;
}

} // namespace

// The device and the manager must be up first, since each texture is filled while it is
// constructed. The masked one clears only the alpha of its stripes and keeps the colour beneath.
void RegisterTestTextures()
{
    quarn::TextureManager& manager = quarn::TextureManager::Instance();
    auto add = [&](const char* name, std::uint32_t size, std::function<std::uint32_t(int, int, int)> texel,
                   bool cube = false) {
        manager.RegisterRessource(std::make_unique<TestTexture>(name, size, texel, cube), true);
    };
    add(kChecker, 64, [](int, int x, int y) { return Checker(x, y); });
    // Diagonal stripes of the checker are cut out.
    add(kMasked, 64,
        [](int, int x, int y) { return ((x + y) / 12) % 2 ? (Checker(x, y) & 0x00FFFFFFu) : Checker(x, y); });
    add(kBumps, 64, [](int, int x, int y) { return Bump(x, y); });
    add(kSky, 32, Sky, true);
    add(kPicture, 64, [](int, int x, int y) { return Picture(x, y); });
}

namespace {

// A vertex is put together here as a whole and later split, as each attribute gets a buffer of its
// own.
struct SphereVertex {
    Vec position, normal, tangent, binormal;
    float uv[2];
    float weights[4];
    float bones[4];
};

// Copies the elements byte for byte, so T must be trivially copyable and its size has to equal the
// stride given when the buffer is bound.
template <class T> std::unique_ptr<gfx::VertexBuffer> Buffer(const std::vector<T>& data)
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

// Builds a unit sphere of 17 rows by 25 columns, 425 vertices and 768 triangles, which fits 16-bit
// indices. The buffer order follows the vertex declaration factory: position, normal, texture
// coordinate, colour, tangent, binormal, blend weights, blend indices.
Sphere::Sphere()
{
    constexpr int kRings = 16, kSegments = 24;
    constexpr float kPi = 3.14159265f;
    std::vector<SphereVertex> vertices;
    for (int i = 0; i <= kRings; ++i) {
        const float theta = kPi * float(i) / kRings;
        // The last column repeats the first one's positions, because the texture coordinate there
        // is 2 and not 0; with shared vertices the last segment would run backwards through the
        // texture.
        for (int j = 0; j <= kSegments; ++j) {
            const float phi = 2.0f * kPi * float(j) / kSegments;
            SphereVertex v{};
            v.position = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            v.normal = v.position;
            // The direction of growing phi, without the sin(theta) factor of the true derivative,
            // so it keeps unit length even at the poles.
            v.tangent = {-std::sin(phi), 0.0f, std::cos(phi)};
            v.binormal = {std::cos(theta) * std::cos(phi), -std::sin(theta), std::cos(theta) * std::sin(phi)};
            v.uv[0] = 2.0f * float(j) / kSegments;
            v.uv[1] = float(i) / kRings;
            // The upper half follows bone 1, the lower bone 0, blended about the equator.
            const float upper = std::fmin(std::fmax((v.position[1] + 0.3f) / 0.9f, 0.0f), 1.0f);
            // The two weights sum to 1. The blend runs from y = -0.3, all bone 0, to y = 0.6, all
            // bone 1, and is even at y = 0.15.
            v.weights[0] = 1.0f - upper;
            v.weights[1] = upper;
            // The other three indices stay 0 from the initialisation; the last two have no weight
            // and so no effect.
            v.bones[1] = 1.0f;
            vertices.push_back(v);
        }
    }
    std::vector<std::uint16_t> indices;
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // Corners of one cell: a and b on the upper ring, c and d below them. The first cell
            // is 0, 1, 25, 26.
            const auto a = std::uint16_t(i * (kSegments + 1) + j), b = std::uint16_t(a + 1),
                       c = std::uint16_t(a + kSegments + 1), d = std::uint16_t(c + 1);
            // Clockwise on screen seen from outside: the front faces.
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    // Extracts one member of every vertex into a tightly packed buffer. The type of the member
    // expression is a reference, which has to be stripped before it can be a vector's element
    // type.
    auto stream = [&](auto member) {
        using T = std::remove_cvref_t<decltype(vertices[0].*member)>;
        std::vector<T> data;
        for (const SphereVertex& v : vertices)
            data.push_back(v.*member);
        return Buffer(data);
    };
    m_streams[0] = stream(&SphereVertex::position);
    m_streams[1] = stream(&SphereVertex::normal);
    // C arrays can't be elements of a vector, so these members are copied into std::array and
    // don't go through the helper above.
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<float, 4>> weights, bones;
    std::vector<std::uint32_t> colours;
    for (const SphereVertex& v : vertices) {
        uvs.push_back({v.uv[0], v.uv[1]});
        weights.push_back({v.weights[0], v.weights[1], v.weights[2], v.weights[3]});
        bones.push_back({v.bones[0], v.bones[1], v.bones[2], v.bones[3]});
        colours.push_back(0xFFFFFFFFu);
    }
    m_streams[2] = Buffer(uvs);
    m_streams[3] = Buffer(colours);
    m_streams[4] = stream(&SphereVertex::tangent);
    m_streams[5] = stream(&SphereVertex::binormal);
    m_streams[6] = Buffer(weights);
    m_streams[7] = Buffer(bones);
    m_indices = quarn::Core::Instance().GetDevice()->CreateIndexBuffer(std::uint32_t(indices.size() * 2), 0,
                                                                       gfx::TQFMT_INDEX16, gfx::POOL_MANAGED);
    void* bits = nullptr;
    m_indices->Lock(0, 0, &bits, 0);
    std::memcpy(bits, indices.data(), indices.size() * 2);
    m_indices->Unlock();
    m_vertexCount = std::uint32_t(vertices.size());
    m_triangleCount = std::uint32_t(indices.size() / 3);
}

// Binds only the streams the declaration names. The strides must match the element sizes the
// constructor wrote, and the bound check skips entries whose stream has no buffer here, so the
// array is never read past its end. The sphere keeps its buffers and must outlive the draws that
// use them.
void Sphere::Bind(const std::vector<gfx::VertexElement>& elements) const
{
    static const std::uint32_t kStrides[8] = {12, 12, 8, 4, 12, 12, 16, 16};
    quarn::Core& core = quarn::Core::Instance();
    for (const gfx::VertexElement& element : elements)
        if (element.stream < 8)
            core.TQSetStreamSource(element.stream, m_streams[element.stream].get(), kStrides[element.stream]);
    core.TQSetIndices(m_indices.get());
}

// Draws with whatever is bound, so Bind has to come first.
void Sphere::Draw() const
{
    quarn::Core::Instance().TQDrawIndexed(0, 0, m_vertexCount, 0, m_triangleCount);
}

void SetVertexConstant(std::uint32_t reg, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    quarn::Core::Instance().TQSetVSConstantFloat(reg, value, 1);
}

void SetPixelConstant(std::uint32_t reg, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    quarn::Core::Instance().TQSetPSConstantFloat(reg, value, 1);
}

// Call it after the view and projection are set in Core, and again whenever one of them or the
// world matrix changes, since the products are computed here once.
void SetObjectConstants(const Matrix& world)
{
    quarn::Core& core = quarn::Core::Instance();
    core.TQSetWorld(world);
    const Matrix viewProjection = core.GetView() * core.GetProjection();
    // Transposed so that each register holds a column, and a shader gets one output component from
    // a dot product with one register.
    const Matrix all = Transposed(world * viewProjection);
    const Matrix worldT = Transposed(world);
    const Matrix inverse = Inverted(world);
    const Matrix viewProjectionT = Transposed(viewProjection);
    core.TQSetVSConstantFloat(0, &all.m[0][0], 4);
    core.TQSetVSConstantFloat(56, &viewProjectionT.m[0][0], 4);
    core.TQSetVSConstantFloat(4, &worldT.m[0][0], 4);
    // The inverse goes up untransposed on purpose: dot products with its rows multiply a normal by
    // the inverse transpose, which keeps it perpendicular to the surface under uneven scaling.
    core.TQSetVSConstantFloat(8, &inverse.m[0][0], 4);
}

} // namespace pallomir::test
