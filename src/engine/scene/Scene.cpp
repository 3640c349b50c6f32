/*
 * Reads a scene from its file record or takes it piece by piece, ties the pieces together, and
 * draws them for a given time. Load reads settings, cameras, lights and meshes in the order Save
 * writes them and ends in LoadAll, which binds materials to parts, links instances by parent name
 * and files the parts in the render queue. Materials belong in the manager before the meshes come,
 * because AddMesh changes shader names in the materials of skinned meshes. Render moves the
 * instances and the camera to the time, culls, and runs the queue's passes and then the post
 * effects.
 */
#include "engine/scene/Scene.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/renderqueue/IEffectMaterial.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RenderTargetStack.h"
#include "engine/scene/IScenePostEffect.h"
#include "engine/scene/MaterialRecord.h"
#include "engine/scene/QrnReader.h"
#include "engine/scene/QrnWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace gfx = pallomir::gfx;

namespace quarn {

using Tolvark::Data::Exceptions::CTQException;
using Tolvark::IO::CTQLog;

namespace {

// Limit handed to the reader for both strings of a clone record.
constexpr std::uint32_t kMaxCloneName = 2048;

// Stream formatting keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", where
// std::to_string would give "0.500000".
std::string FloatText(float v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

// Alpha comes first in the file. The comma operators fix the order of the reads; as arguments of
// one call they could run in any order.
gfx::ColorValue ReadArgb(QrnReader& in)
{
    gfx::ColorValue c;
    c.a = in.Float(), c.r = in.Float(), c.g = in.Float(), c.b = in.Float();
    return c;
}

void WriteArgb(QrnWriter& out, const gfx::ColorValue& c)
{
    out.Float(c.a), out.Float(c.r), out.Float(c.g), out.Float(c.b);
}

Light ReadLight(QrnReader& in)
{
    Light light;
    light.name = in.String();
    light.type = in.I32();
    light.diffuse = ReadArgb(in);
    light.specular = ReadArgb(in);
    // The third colour still takes up its place in the record, so it must be read for the position
    // to start at the right byte. Its value is dropped and the light gets a default ambient
    // colour.
    ReadArgb(in);
    light.ambient = {};
    light.position.x = in.Float(), light.position.y = in.Float(), light.position.z = in.Float();
    light.direction.x = in.Float(), light.direction.y = in.Float(), light.direction.z = in.Float();
    light.range = in.Float(), light.falloff = in.Float();
    light.attenuation0 = in.Float(), light.attenuation1 = in.Float(), light.attenuation2 = in.Float();
    light.theta = in.Float(), light.phi = in.Float();
    CTQLog::Instance().Debug("[quarn][light]: Read Light " + light.name.Str() + " with Position: XYZ(" +
                             FloatText(light.position.x) + ", " + FloatText(light.position.y) + ", " +
                             FloatText(light.position.z) + ").\r\n");
    return light;
}

void WriteLight(QrnWriter& out, const Light& light)
{
    out.String(light.name.Str());
    out.I32(light.type);
    WriteArgb(out, light.diffuse);
    WriteArgb(out, light.specular);
    WriteArgb(out, light.ambient);
    out.Float(light.position.x), out.Float(light.position.y), out.Float(light.position.z);
    out.Float(light.direction.x), out.Float(light.direction.y), out.Float(light.direction.z);
    out.Float(light.range), out.Float(light.falloff);
    out.Float(light.attenuation0), out.Float(light.attenuation1), out.Float(light.attenuation2);
    out.Float(light.theta), out.Float(light.phi);
}

std::string Lower(std::string s)
{
    // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    return Tolvark::Data::CTQString(a).EqualsText(b.c_str());
}

} // namespace

Scene::Scene(std::string fileName, int version)
    : m_fileName(std::move(fileName)), m_iVersion(version), m_queue(Core::Instance())
{
}

Scene::~Scene()
{
    // Copied: a watcher may take itself off the list while it is told.
    const std::vector<ISceneWatcher*> watchers = m_watchers;
    // Emptied before the watchers are told, so an effect that calls RemovePostEffect from
    // OnSceneDestroyed finds no entry left to erase.
    m_postEffects.clear();
    for (ISceneWatcher* watcher : watchers)
        watcher->OnSceneDestroyed(*this);
    // The queue was given plain pointers to parts. The instances are declared after the queue and
    // so are destroyed before it; clearing now keeps it from holding pointers to parts that are
    // gone.
    m_queue.Clear();
    // Children before parents would leave dangling links; unlink the hierarchy first.
    for (auto& instance : m_instances)
        if (instance->GetParent()) instance->GetParent()->RemoveChild(instance.get());
}

void Scene::Load(QrnReader& in, QrnContext& context)
{
    m_uSetting = in.U32();
    m_fAnimationLength = in.Float();
    // Count is given the number, a least size per record and a name for the error text.
    const std::uint32_t cameras = in.Count(in.U16(), 24, "camera count");
    for (std::uint32_t i = 0; i < cameras; ++i) {
        auto camera = std::make_unique<Camera>();
        camera->Read(in, context.version);
        AddCamera(std::move(camera));
    }
    // The least size of a light is 108 bytes: 48 for three colours, 12 each for position and
    // direction, 28 for the seven floats from range to phi, 4 for the type and 4 for the name.
    const std::uint32_t lights = in.Count(in.U16(), 4 + 4 + 48 + 12 + 12 + 28, "light count");
    for (std::uint32_t i = 0; i < lights; ++i)
        m_lights.push_back(ReadLight(in));
    ReadMeshes(in, context);
    // Checked before LoadAll, so a scene without a camera fails before materials are loaded or a
    // part is queued.
    if (m_cameras.empty()) throw CTQException("Number of cameras in scene is 0! Aborting.");
    LoadAll();
}

void Scene::ReadMeshes(QrnReader& in, QrnContext& context)
{
    const std::uint32_t meshes = in.Count(in.I32(), 4, "mesh count");
    for (std::uint32_t i = 0; i < meshes; ++i) {
        std::int32_t flags = 0;
        // The flag word exists from version 30 on. Meshes of older files have no flags and become
        // plain ones.
        if (context.version > 29) flags = in.I32();
        std::unique_ptr<Mesh> mesh =
            (flags & kSkinnedMeshFlag) ? std::make_unique<SkinnedMesh>() : std::make_unique<Mesh>();
        mesh->Read(in, context);
        AddMesh(std::move(mesh));
    }
}

// Takes the camera over and picks the active camera anew: the first name in the map's order, not
// the first one added. Adding "Beta" and then "Alpha" leaves "Alpha" active. Since each call does
// this, a choice made with SetActiveCamera has to come after the last camera is added.
void Scene::AddCamera(std::unique_ptr<Camera> camera)
{
    camera->SetScene(this);
    // emplace keeps the first camera of a name. A later one with the same name is still owned and
    // saved, but FindCamera does not return it.
    m_cameraMap.emplace(camera->GetName().Str(), camera.get());
    m_cameras.push_back(std::move(camera));
    m_pActiveCamera = m_cameraMap.begin()->second;
}

void Scene::AddMesh(std::unique_ptr<Mesh> mesh)
{
    // Works on materials already registered; one added after the mesh keeps its shader names.
    if (mesh->IsSkinned()) RenameSkinnedShaders(*mesh);
    // The instance is built on the mesh object itself. Moving the unique_ptr into the list
    // afterwards does not move that object, so what the instance refers to stays in place.
    auto instance = std::make_unique<MeshInstance>(*mesh);
    m_meshes.push_back(std::move(mesh));
    m_instances.push_back(std::move(instance));
}

void Scene::AddMaterial(std::unique_ptr<Material> material)
{
    m_materials.RegisterRessource(std::move(material), true);
}

// Points the shader stages of a skinned mesh's materials at the skinned variant of their shader.
// It changes the shared material, so a plain mesh using the same material gets the variant too.
void Scene::RenameSkinnedShaders(const Mesh& mesh)
{
    for (const auto& subMesh : mesh.SubMeshes()) {
        Material* material = m_materials.FindRessource(subMesh->GetMaterialName());
        if (!material) continue;
        for (unsigned slot = 0; slot < Material::kStageSlots; ++slot) {
            ShaderStage* stage = material->GetShaderStage(slot);
            if (!stage) continue;
            const std::string& name = stage->GetShaderName().Str();
            // Renamed once: a material shared by two skinned meshes keeps one suffix.
            if (name.size() >= 12 && name.compare(name.size() - 12, 12, "_skinned.vsh") == 0) continue;
            // The last four characters go, whatever they are, and the suffix takes their place:
            // "glow.vsh" becomes "glow_skinned.vsh". A name shorter than four characters is
            // replaced as a whole by "_skinned.vsh".
            const std::string base = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
            stage->SetShaderName(base + "_skinned.vsh");
            stage->SetUsesShaders(true);
        }
    }
}

// Can run again after more objects are added: parts are bound anew and parents are looked up anew,
// while instances already attached to this scene are not queued a second time.
void Scene::LoadAll()
{
    m_materials.LoadAll();
    for (auto& instance : m_instances)
        for (auto& part : instance->Parts()) {
            Material* material = m_materials.GetRessource(part->GetSubMesh().GetMaterialName());
            part->GetSubMesh().SetMaterial(material);
            part->SetMaterial(material);
        }
    // The first two instances of each name (letter case ignored): a mesh may not be its own
    // parent, and a file of many meshes must not cost a search through all of them each.
    std::map<std::string, std::pair<MeshInstance*, MeshInstance*>> byName;
    for (auto& instance : m_instances) {
        auto& slot = byName[Lower(instance->GetMesh().GetName())];
        if (!slot.first)
            slot.first = instance.get();
        else if (!slot.second)
            slot.second = instance.get();
    }
    for (auto& instance : m_instances) {
        const Mesh& mesh = instance->GetMesh();
        if (mesh.GetParentName().empty()) continue;
        MeshInstance* parent = nullptr;
        auto found = byName.find(Lower(mesh.GetParentName()));
        // A mesh "Box" that names "box" as its parent finds itself in the first place and so takes
        // the second. If there is no second, it counts as having no parent.
        if (found != byName.end())
            parent = found->second.first != instance.get() ? found->second.first : found->second.second;
        if (!parent) {
            CTQLog::Instance().Error(
                "[scene][loadall]: Mesh has loaded a parent name, but parent was not found! "
                "No hierarchy was built!\r\n");
            // The instance stays at the top level, so Animate still reaches it directly.
            continue;
        }
        // AddChild refuses a child that is already an ancestor. If A names B and B names A, the
        // first link succeeds and the second throws; the text is replaced by one that names the
        // mesh.
        try {
            parent->AddChild(instance.get());
        } catch (const CTQException&) {
            throw CTQException("[scene][loadall]: The parent names of mesh " + mesh.GetName() +
                               " form a cycle.");
        }
    }
    // The scene pointer marks an instance as attached. Attach sets it, which is what keeps its
    // parts from being filed twice.
    for (auto& instance : m_instances)
        if (instance->GetScene() != this) Attach(*instance);
}

// Files each part of an instance in the render queue under the group its material calls for. A
// part without a material borrows the one named "dummy"; if that is missing too, the part is
// logged and left out of the queue.
void Scene::Attach(MeshInstance& instance)
{
    instance.SetScene(this);
    m_attached.push_back(&instance);
    for (auto& part : instance.Parts()) {
        Material* material = part->GetRenderMaterial();
        if (!material) {
            material = m_materials.FindRessource("dummy");
            if (!material) {
                CTQLog::Instance().Error(
                    "[quarn][scene](LoadAll): Encountered NULL-Material for a renderable");
                continue;
            }
            part->SetMaterial(material);
        }
        // The effect test comes last and wins: an effect material with alpha blending goes to FX,
        // not ALPHA.
        int group = material->GetAlphaBlending() ? RenderQueue::ALPHA : RenderQueue::SOLID;
        if (dynamic_cast<IEffectMaterial*>(material)) group = RenderQueue::FX;
        m_queue.Add(group, part.get());
        CTQLog::Instance().Debug("[quarn][scene]: Adding item " + part->GetRenderName().Str() +
                                 " to renderqueue (Group " + RenderQueue::GroupName(group) + "). \r\n\r\n");
    }
}

void Scene::ReadClones(QrnReader& in)
{
    // A file that ends right after the scene record is accepted as having no clones.
    if (in.AtEnd()) {
        CTQLog::Instance().Info("No clone information found...\r\n");
        return;
    }
    const std::uint32_t clones = in.Count(in.I32(), 4 + 4 + 1 + 4 + 4 + 64, "clone count");
    // Each record is read to its end although its first string and its keys are dropped, because
    // the next record starts where this one stops.
    for (std::uint32_t i = 0; i < clones; ++i) {
        in.String(kMaxCloneName);
        const std::string name = in.String(kMaxCloneName);
        AnimationControllerTM keys;
        keys.Read(in, 0);
        // Only objects of other scenes become clones; this scene's own objects keep their
        // keys, and a name that matches nothing is reported.
        if (!FindInstance(name))
            CTQLog::Instance().Error("[quarn][importer]: Clone names the unknown object " + name + ".\r\n");
    }
}

// Mirrors Load field by field, so a change here needs the same change there. The 16-bit counts can
// hold at most 65535 cameras and as many lights.
void Scene::Save(QrnWriter& out, const QrnContext& context) const
{
    out.U32(m_uSetting);
    out.Float(m_fAnimationLength);
    out.U16(std::uint16_t(m_cameras.size()));
    for (const auto& camera : m_cameras)
        camera->Write(out, context.version);
    out.U16(std::uint16_t(m_lights.size()));
    for (const Light& light : m_lights)
        WriteLight(out, light);
    out.I32(std::int32_t(m_meshes.size()));
    for (const auto& mesh : m_meshes) {
        // Of the flag word only the skinned bit is written; other bits found when reading were not
        // kept.
        if (context.version > 29) out.I32(mesh->IsSkinned() ? kSkinnedMeshFlag : 0);
        mesh->Write(out, context);
    }
}

// Matches letter case exactly, unlike FindInstance.
Camera* Scene::FindCamera(const std::string& name) const
{
    auto it = m_cameraMap.find(name);
    return it == m_cameraMap.end() ? nullptr : it->second;
}

// Walks the list on each call; of several instances with the same name the first added is
// returned.
MeshInstance* Scene::FindInstance(const std::string& meshName) const
{
    for (const auto& instance : m_instances)
        if (EqualsIgnoringCase(instance->GetMesh().GetName(), meshName)) return instance.get();
    return nullptr;
}

std::vector<Material*> Scene::MaterialList() const
{
    std::vector<Material*> out;
    m_materials.ForEach([&out](Material& material) { out.push_back(&material); });
    return out;
}

void Scene::Animate(float seconds)
{
    m_fTime = seconds;
    // Instances with a parent are left to that parent, whose Animate passes the time on to its
    // children. Calling them here as well would move them twice.
    for (auto& instance : m_instances)
        if (!instance->GetParent()) instance->Animate(seconds);
    if (m_pActiveCamera) m_pActiveCamera->Animate(seconds);
}

// Marks the parts whose bounding sphere lies wholly outside one of the six planes of the view
// volume. It needs an active camera, which Render checks beforehand, and instances and camera
// already at the time.
void Scene::Cull(float seconds)
{
    // A point is a row vector here, so each clip coordinate is its dot product with one column.
    // The limits -w <= x <= w, -w <= y <= w and 0 <= z <= w then turn into sums and differences of
    // columns, each positive on the inner side.
    const gfx::Matrix m = m_pActiveCamera->GetView() * m_pActiveCamera->GetProjection();
    auto column = [&m](int c) { return std::array<float, 4>{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
    const auto c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
    std::array<std::array<float, 4>, 6> planes;
    for (int i = 0; i < 4; ++i) {
        planes[0][std::size_t(i)] = c4[std::size_t(i)] + c1[std::size_t(i)];
        planes[1][std::size_t(i)] = c4[std::size_t(i)] - c1[std::size_t(i)];
        planes[2][std::size_t(i)] = c4[std::size_t(i)] + c2[std::size_t(i)];
        planes[3][std::size_t(i)] = c4[std::size_t(i)] - c2[std::size_t(i)];
        planes[4][std::size_t(i)] = c3[std::size_t(i)];
        planes[5][std::size_t(i)] = c4[std::size_t(i)] - c3[std::size_t(i)];
    }
    // With a normal of length one, the plane equation yields a true distance that can be compared
    // with a radius.
    for (auto& p : planes) {
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length > 0)
            for (float& v : p)
                v /= length;
    }
    for (auto& instance : m_instances)
        for (auto& part : instance->Parts()) {
            // Set first for each part, so one culled in the last frame can return, and the parts
            // skipped below stay in view.
            part->SetInView(true);
            SubMesh& subMesh = part->GetSubMesh();
            if (!part->IsVisible() || subMesh.IsAnimated() || subMesh.IsSkinned()) continue;
            gfx::Vector3 centre, reference;
            float radius = 0;
            if (!subMesh.BoundingSphere(seconds, centre, radius, reference)) continue;
            const gfx::Vector3 c = math::TransformPoint(centre, instance->World());
            // With radius 2, a centre 3 behind a plane is out (-3 < -2), while one 1 behind still
            // reaches in and is tested against the next plane. One failed plane is enough.
            for (const auto& p : planes)
                if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) {
                    part->SetInView(false);
                    break;
                }
        }
}

void Scene::Render(float seconds)
{
    if (!m_pActiveCamera) {
        CTQLog::Instance().Error("[quarn][Scene]: No Cameras specified in scene...\r\n");
        throw CTQException("[quarn][Scene]: No Cameras specified in scene...");
    }
    // Must come before culling, which uses the world matrices and the camera's view for this time.
    Animate(seconds);
    if (m_bCulling) Cull(seconds);
    // Handed over each frame, so a change through SetAlphaSorting takes effect at the next Render.
    m_queue.SetSortStrategy(m_iAlphaSorting);
    Core& core = Core::Instance();
    core.TQSetView(m_pActiveCamera->GetView());
    core.TQSetProjection(m_pActiveCamera->GetProjection());
    const gfx::Vector3& eye = core.GetCameraPosition();
    const float camera[4] = {eye.x, eye.y, eye.z, 0};
    core.TQSetVSConstantFloat(16, camera, 1);
    MakeOutputCurrent();
    // Unbinds stages 0 to 7, so no texture from earlier drawing is still set when the passes
    // begin.
    for (std::uint32_t stage = 0; stage < 8; ++stage)
        core.TQSetTexture(stage, nullptr);
    for (int pass = 0; pass <= 5; ++pass)
        m_queue.Render(pass, seconds, m_lights);
    m_queue.RenderFX(seconds, m_lights);
    m_queue.RenderParticles(seconds);
    // Pass 6 is held back until the effect parts and the particles are drawn.
    m_queue.Render(6, seconds, m_lights);
    // The list is walked in place, so ApplyToScene must not add or remove post effects of this
    // scene.
    for (IScenePostEffect* effect : m_postEffects)
        effect->ApplyToScene(*this, seconds);
}

void Scene::MakeOutputCurrent()
{
    if (m_pOutputTarget)
        m_pOutputTarget->SetAsCurrent(true);
    else if (RenderTarget* top = TQGetTopRenderTarget())
        top->SetAsCurrent(false);
    else
        Core::Instance().TQSetRenderTarget(Core::Instance().GetBackBufferTarget(), false);
}

// Also registers the effect as a watcher, so it hears of the scene's end. AddWatcher ignores null
// and duplicates itself, which is why the call needs no test.
void Scene::AddPostEffect(IScenePostEffect* effect)
{
    if (effect && std::find(m_postEffects.begin(), m_postEffects.end(), effect) == m_postEffects.end())
        m_postEffects.push_back(effect);
    AddWatcher(effect);
}

void Scene::AddWatcher(ISceneWatcher* watcher)
{
    if (watcher && std::find(m_watchers.begin(), m_watchers.end(), watcher) == m_watchers.end())
        m_watchers.push_back(watcher);
}

void Scene::RemoveWatcher(ISceneWatcher* watcher)
{
    std::erase(m_watchers, watcher);
}

// Ends the watching too, even if the effect had also been registered through AddWatcher on its
// own.
void Scene::RemovePostEffect(IScenePostEffect* effect)
{
    std::erase(m_postEffects, effect);
    RemoveWatcher(effect);
}

} // namespace quarn
