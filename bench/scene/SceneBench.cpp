// Scenes: reading scene files (MB/s of a large model, plain and packed), the frame cost of a
// scene of many mesh instances under five lights (ambient pass plus one diffuse pass a light,
// through the render queue) against a bare GL loop drawing the same spheres with the five
// lights in one program, and the cost of skinning on the graphics card per vertex.
// BM_SceneOverBareGl reports the ratio as "ratio". Every frame ends with glFinish.
#include "engine/core/Core.h"
#include "engine/material/ShaderManager.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/SceneImporter.h"

#include "support/BareGl.h"
#include "support/OffscreenCore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <epoxy/gl.h>

namespace gfx = pallomir::gfx;

namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 200;
// The bare shader's lights[5] and its loop bound, and the 15 floats uploaded by BareSpheres,
// repeat this number and must change with it.
constexpr int kLights = 5;

// A sphere of rings × segments quads, positions and normals.
quarn::SubMeshFrame Sphere(int rings, int segments, float radius, std::vector<std::uint16_t>& indices)
{
    quarn::SubMeshFrame frame;
    // Both loops include their end, so there are (rings + 1) × (segments + 1) vertices, 117 for 8
    // × 12; the seam column is stored twice. Indices are 16 bits wide, so that product must not
    // exceed 65,536.
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            const float theta = 3.14159265f * float(i) / float(rings),
                        phi = 6.2831853f * float(j) / float(segments);
            // A point on the unit sphere is its own normal; the position is the same vector times
            // the radius.
            const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                                std::sin(theta) * std::sin(phi)};
            frame.positions.insert(frame.positions.end(), {n[0] * radius, n[1] * radius, n[2] * radius});
            frame.normals.insert(frame.normals.end(), {n[0], n[1], n[2]});
        }
    indices.clear();
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // The corners of one quad: a and b are neighbours on ring i, c and d lie below them on
            // ring i + 1. With 12 segments a row holds 13 vertices, so i = 1, j = 0 gives 13, 14,
            // 26 and 27.
            const auto a = std::uint16_t(i * (segments + 1) + j), b = std::uint16_t(a + 1),
                       c = std::uint16_t(a + segments + 1), d = std::uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    return frame;
}

gfx::Matrix Translation(float x, float y, float z)
{
    gfx::Matrix m;
    // The offset goes in the last row, as the matrices here multiply row vectors; the rest relies
    // on a new Matrix being the identity.
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// count spheres on a grid in front of a camera, one material, five lights (or a skinned
// variant: one sphere of about `vertices` vertices whose halves follow two bones).
std::unique_ptr<quarn::Scene> MakeScene(int count, int rings, int segments, bool skinned = false)
{
    auto scene = std::make_unique<quarn::Scene>("bench", 35);
    auto material = std::make_unique<quarn::Material>("grey");
    material->SetDiffuse(quarn::Color(0.8f, 0.8f, 0.8f, 1));
    material->SetAmbient(quarn::Color(0.3f, 0.3f, 0.3f, 1));
    if (skinned) {
        // Blending puts the skinned sphere in the alpha pass. The two variants fill different
        // stage slots with different shaders, so the skinned figure is not comparable with that of
        // the plain scene.
        material->SetAlphaBlending(true);
        auto stage = std::make_unique<quarn::ShaderStage>();
        stage->SetShaderName("amb_diffuse.skn");
        stage->SetUsesShaders(true);
        material->SetShaderStage(6, std::move(stage));
    } else {
        material->SetShaderStage(0, std::make_unique<quarn::ShaderStage>());
        auto stage = std::make_unique<quarn::ShaderStage>();
        stage->SetShaderName("amb_diffuse_perpixel.vsh");
        stage->SetUsesShaders(true);
        material->SetShaderStage(1, std::move(stage));
    }
    scene->AddMaterial(std::move(material));
    auto camera = std::make_unique<quarn::Camera>();
    camera->SetName("cam");
    camera->SetAspect(float(kWidth) / kHeight);
    camera->SetNear(0.5f);
    camera->SetFar(500.0f);
    // BareSpheres repeats this eye, target and near and far distance in its own matrices; change
    // both together or the ratio compares different pictures.
    camera->Position().AddKey(0, {0, 0, -40});
    camera->Target().AddKey(0, {0, 0, 0});
    scene->AddCamera(std::move(camera));
    // The smallest square grid that holds count spheres: 50 gives a side of 8, 300 gives 18.
    const int side = int(std::ceil(std::sqrt(double(count))));
    std::vector<std::uint16_t> indices;
    const quarn::SubMeshFrame frame = Sphere(rings, segments, 0.8f, indices);
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<quarn::Mesh> mesh =
            skinned ? std::make_unique<quarn::SkinnedMesh>() : std::make_unique<quarn::Mesh>();
        mesh->SetName("m" + std::to_string(k));
        auto part = std::make_unique<quarn::SubMesh>();
        part->Assign("grey", quarn::SubMesh::kNormalsPresent, false, indices, {frame});
        mesh->SubMeshes().push_back(std::move(part));
        // The grid spans 30 units whatever the count. For 300 spheres the spacing is 30 / 18,
        // about 1.67, just above the diameter of 1.6, so neighbours do not touch.
        const float spacing = 30.0f / float(side);
        // The remainder picks the column and the integer quotient the row. With a side of 8, x
        // runs from -15 to 11.25, so the grid sits half a cell off centre.
        mesh->Transformation().AddKey(0, Translation((float(k % side) - side / 2.0f) * spacing,
                                                     (float(k / side) - side / 2.0f) * spacing, 0));
        if (auto* s = dynamic_cast<quarn::SkinnedMesh*>(mesh.get())) {
            // Positions are flat floats, three to a vertex.
            const std::size_t n = frame.positions.size() / 3;
            s->GetSkin().vertices.resize(n);
            for (std::size_t v = 0; v < n; ++v) {
                // Vertices above the equator follow bone 1 with full weight and the others bone 0.
                // Both pairs are still written, one with weight 0, so each vertex carries two
                // influences that add up to 1.
                const float upper = frame.positions[v * 3 + 1] > 0 ? 1.0f : 0.0f;
                s->GetSkin().vertices[v][0] = {0, 1 - upper};
                s->GetSkin().vertices[v][1] = {1, upper};
            }
            for (std::int32_t id : {0, 1}) {
                quarn::SkeletonBone bone;
                bone.id = id;
                bone.keys.AddKey(0, {});
                // Bone 0 keeps the identity at both keys, while bone 1 turns by 0.5 radians about
                // z between times 0 and 1, the range through which BM_SkinnedFrame moves its time.
                bone.keys.AddKey(1, id ? quarn::math::RotationZ(0.5f) : gfx::Matrix{});
                s->GetSkeleton().bones.push_back(bone);
            }
            // Called after the weights and the bones have both been filled in.
            s->BuildBlendStreams();
        }
        scene->AddMesh(std::move(mesh));
    }
    for (int i = 0; i < kLights; ++i) {
        quarn::Light light;
        // The lights stand on a circle of radius 30 at z = -30, one radian apart, the first at
        // (30, 0, -30). BareSpheres computes the same places.
        light.position = {std::cos(float(i)) * 30, std::sin(float(i)) * 30, -30};
        // Times the material's diffuse 0.8 this is 0.24, the factor the bare shader gives each
        // light.
        light.diffuse = {0.3f, 0.3f, 0.3f, 1};
        scene->Lights().push_back(light);
    }
    // Comes last, when the materials, meshes, camera and lights are all in the scene. BM_Import
    // gets here without having called StartEngine.
    scene->LoadAll();
    return scene;
}

// Starts the device before the managers. On false the callers skip the benchmark and do not call
// StopEngine.
bool StartEngine()
{
    if (!pallomir::bench::StartOffscreenCore(kWidth, kHeight, quarn::TQFMT_X8R8G8B8)) return false;
    quarn::TextureManager::Instance();
    quarn::ShaderManager::Instance().RegisterBuiltIns();
    return true;
}

// Releases the managers in reverse order while the device still exists, then shuts it down.
// Callers close the scope holding their scene or BareSpheres first, so that their GL objects are
// deleted while there is a context.
void StopEngine()
{
    quarn::ShaderManager::Release();
    quarn::TextureManager::Release();
    quarn::Core::Instance().TQShutdown();
}

void SceneFrame(quarn::Scene& scene, float seconds)
{
    quarn::Core& core = quarn::Core::Instance();
    // States are set anew every frame, which matters in BM_SceneOverBareGl, where
    // BareSpheres::Frame changes GL state directly between two scene frames.
    core.TQSetDefaultStates();
    core.TQBeginRender(true);
    scene.Render(seconds);
    core.TQEndRender(true, nullptr);
    // Waits for the drawing to finish, so its cost falls within this frame's time and does not
    // spill into whatever is timed next.
    glFinish();
}

void BM_Import(benchmark::State& state)
{
    // 24 spheres of 127 × 127 quads: about 390,000 vertices, 12 MB plain.
    const auto scene = MakeScene(24, 127, 127);
    // The argument 0 or 1 chooses plain or packed output. Exporting is done once, outside the
    // loop.
    const std::vector<std::uint8_t> bytes = quarn::SceneImporter::Export(*scene, state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(quarn::SceneImporter::ImportBytes(bytes.data(), bytes.size(), "bench.qrn"));
    // Counts the bytes of the file as stored, so the packed run reports speed over packed bytes.
    // Compare the two runs by time per iteration, or scale by file_bytes.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->ArgName("compressed")->Unit(benchmark::kMillisecond);

void BM_SceneFrame(benchmark::State& state)
{
    if (!StartEngine()) {
        state.SkipWithError("no device");
        return;
    }
    {
        const auto scene = MakeScene(int(state.range(0)), 8, 12);
        // An untimed first frame keeps one-off work of the first draw out of the measurement.
        SceneFrame(*scene, 0);
        for (auto _ : state)
            SceneFrame(*scene, 0);
    }
    StopEngine();
}
BENCHMARK(BM_SceneFrame)->Arg(50)->Arg(300)->ArgName("instances")->Unit(benchmark::kMillisecond);

// The same spheres drawn by hand: one program lighting with the five lights at once, one
// draw a sphere, a uniform for its place.
struct BareSpheres {
    // Being the first member, the target is created before the constructor body runs and destroyed
    // after the destructor body.
    pallomir::bench::Framebuffer framebuffer{kWidth, kHeight, true};
    GLuint program = 0, vao = 0, buffers[3] = {};
    GLsizei indexCount = 0;
    GLint offset = -1;
    int count;

    explicit BareSpheres(int n) : count(n)
    {
        const char* vs = "#version 330 core\n"
                         "layout(location=0) in vec3 pos; layout(location=1) in vec3 nrm;\n"
                         "uniform vec3 offset; uniform mat4 vp; out vec3 n; out vec3 p;\n"
                         "void main() { p = pos + offset; n = nrm; gl_Position = vp * vec4(p, 1.0); }\n";
        const char* fs = "#version 330 core\nin vec3 n; in vec3 p; out vec4 o; uniform vec3 lights[5];\n"
                         "void main() { vec3 c = vec3(0.24);\n"
                         "  for (int i = 0; i < 5; ++i) c += 0.24 * max(dot(normalize(n), "
                         "normalize(lights[i] - p)), 0.0);\n"
                         "  o = vec4(c, 1.0); }\n";
        program = pallomir::bench::LinkProgram(vs, fs);
        std::vector<std::uint16_t> indices;
        const quarn::SubMeshFrame frame = Sphere(8, 12, 0.8f, indices);
        // 8 × 12 quads of two triangles each: 576 indices.
        indexCount = GLsizei(indices.size());
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(3, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(frame.positions.size() * 4), frame.positions.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(frame.normals.size() * 4), frame.normals.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(1);
        // The element buffer binding is recorded in the bound vertex array, so Frame has to bind
        // just the vertex array to get vertices and indices back.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        // glUniform calls act on the program in use, so this must precede the uploads of lights
        // and vp below.
        glUseProgram(program);
        offset = glGetUniformLocation(program, "offset");
        float lights[15];
        for (int i = 0; i < kLights; ++i)
            lights[i * 3] = std::cos(float(i)) * 30, lights[i * 3 + 1] = std::sin(float(i)) * 30,
                       lights[i * 3 + 2] = -30;
        glUniform3fv(glGetUniformLocation(program, "lights"), kLights, lights);
        const gfx::Matrix view = quarn::math::LookAtLH({0, 0, -40}, {0, 0, 0}, {0, 1, 0});
        gfx::Matrix projection;
        // Half the field of view is 0.4 radians, and it applies horizontally: the y scale is
        // larger by 320 / 200 = 1.6.
        const float m11 = 1.0f / std::tan(0.4f);
        projection.m[0][0] = m11, projection.m[1][1] = m11 * kWidth / kHeight;
        // Depth is mapped to 0 at the near distance 0.5 and to 1 at the far distance 500; the 1 in
        // the last column makes w the view depth.
        projection.m[2][2] = 500.0f / 499.5f, projection.m[2][3] = 1,
        projection.m[3][2] = -0.5f * 500.0f / 499.5f;
        projection.m[3][3] = 0;
        const gfx::Matrix vp = view * projection;
        // The matrix is built for row vectors and sent without transposing. GLSL reads the memory
        // column by column, which amounts to a transpose, so vp * vec4 in the shader gives the
        // intended product.
        glUniformMatrix4fv(glGetUniformLocation(program, "vp"), 1, GL_FALSE, &vp.m[0][0]);
    }
    ~BareSpheres()
    {
        glDeleteProgram(program);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(3, buffers);
    }
    void Frame()
    {
        // Binds its own target, vertex array, program and viewport each time, since an engine
        // frame may have run in between.
        framebuffer.Bind();
        glBindVertexArray(vao);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(program);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const int side = int(std::ceil(std::sqrt(double(count))));
        const float spacing = 30.0f / float(side);
        for (int k = 0; k < count; ++k) {
            // The same placement as in MakeScene; both formulas must stay alike for the comparison
            // to hold.
            glUniform3f(offset, (float(k % side) - side / 2.0f) * spacing,
                        (float(k / side) - side / 2.0f) * spacing, 0);
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
};

void BM_BareGlSpheres(benchmark::State& state)
{
    // The engine is started here for its GL context; the spheres are drawn without it.
    if (!StartEngine()) {
        state.SkipWithError("no device");
        return;
    }
    {
        BareSpheres bare(int(state.range(0)));
        bare.Frame();
        for (auto _ : state)
            bare.Frame();
    }
    StopEngine();
}
BENCHMARK(BM_BareGlSpheres)->Arg(50)->Arg(300)->ArgName("instances")->Unit(benchmark::kMillisecond);

void BM_SceneOverBareGl(benchmark::State& state)
{
    if (!StartEngine()) {
        state.SkipWithError("no device");
        return;
    }
    {
        const auto scene = MakeScene(300, 8, 12);
        BareSpheres bare(300);
        // Each side draws one untimed frame before the measured ones.
        SceneFrame(*scene, 0);
        bare.Frame();
        double sceneSeconds = 0, bareSeconds = 0;
        for (auto _ : state) {
            // Both sides are timed within the same iteration, so drifts in machine speed affect
            // them alike. Each frame ends with glFinish, so neither pays for the other's pending
            // work.
            auto t0 = std::chrono::steady_clock::now();
            SceneFrame(*scene, 0);
            auto t1 = std::chrono::steady_clock::now();
            bare.Frame();
            auto t2 = std::chrono::steady_clock::now();
            sceneSeconds += std::chrono::duration<double>(t1 - t0).count();
            bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        }
        // Total over total, not a mean of per-frame ratios; 2 would mean that the scene takes
        // twice as long as the bare loop.
        state.counters["ratio"] = bareSeconds > 0 ? sceneSeconds / bareSeconds : 0;
    }
    StopEngine();
}
BENCHMARK(BM_SceneOverBareGl)->Unit(benchmark::kMillisecond)->Iterations(20);

// One skinned sphere of about 16,000 vertices drawn in the alpha pass under five lights,
// its bones moving every frame; "ns_per_vertex" is the frame time over the vertex count.
void BM_SkinnedFrame(benchmark::State& state)
{
    if (!StartEngine()) {
        state.SkipWithError("no device");
        return;
    }
    {
        const auto scene = MakeScene(1, 126, 126, true);
        // (126 + 1) squared, 16,129, from the ring and segment counts passed to MakeScene; keep
        // the two in step.
        const double vertices = 127.0 * 127.0;
        float t = 0;
        SceneFrame(*scene, t);
        double seconds = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            // Time advances by 0.01 and wraps below 1, so it stays between the two bone keys and
            // the pose differs from one frame to the next.
            SceneFrame(*scene, t = std::fmod(t + 0.01f, 1.0f));
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["ns_per_vertex"] = seconds * 1e9 / (vertices * double(state.iterations()));
    }
    StopEngine();
}
BENCHMARK(BM_SkinnedFrame)->Unit(benchmark::kMillisecond);

} // namespace
