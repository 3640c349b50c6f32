/*
 * Files scene items by group and material and draws them pass by pass. Add puts an item in its
 * material's list, and Render picks the ambient, diffuse, per-light or alpha pass by number, while
 * effects, particles and translucent solids are drawn by methods of their own. The alpha pass
 * gathers drawable items into m_alpha, or their triangles into m_triangles, and m_bDirty and
 * m_bSorterBuilt record whether those arrays must be gathered again. Vertex and pixel constants go
 * to fixed register numbers shared by the passes, so a register changed in one place must be
 * changed wherever it is loaded. The queue holds plain pointers and deletes neither items nor
 * materials.
 */
#include "engine/renderqueue/RenderQueue.h"

#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/material/ShaderManager.h"
#include "engine/renderqueue/IEffectMaterial.h"
#include "engine/renderqueue/MatrixMath.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace gfx = pallomir::gfx;

namespace quarn {

namespace {

using Tolvark::IO::CTQLog;

// Four floats in a row, the layout of one shader constant register, so v can be handed straight to
// the core. The default is zero in all four, alpha included.
struct Rgba {
    float v[4] = {0, 0, 0, 0};
};

Rgba Of(const Color& c)
{
    return {{c.r, c.g, c.b, c.a}};
}

Rgba Of(const gfx::ColorValue& c)
{
    return {{c.r, c.g, c.b, c.a}};
}

Rgba Times(const Rgba& a, const Rgba& b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}

Rgba Plus(const Rgba& a, const Rgba& b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}

// Fills the whole register with one scalar, so a program reads the same value from whichever
// component it uses.
Rgba Splat(float s)
{
    return {{s, s, s, s}};
}

void Vs(Core& core, std::uint32_t reg, const Rgba& value)
{
    core.TQSetVSConstantFloat(reg, value.v, 1);
}

void Ps(Core& core, std::uint32_t reg, const Rgba& value)
{
    core.TQSetPSConstantFloat(reg, value.v, 1);
}

// The caller chooses w: the diffuse, translucent and alpha light loads pass 0, the per-light
// passes and the camera position pass 1. Register 21 receives both kinds, so w has to match the
// programs of the pass.
Rgba Position(const gfx::Vector3& p, float w)
{
    return {{p.x, p.y, p.z, w}};
}

// The sum of the enabled lights' ambient colours, on top of a start value.
Rgba AmbientSum(const std::vector<Light>& lights, Rgba sum)
{
    for (const Light& light : lights)
        if (light.enabled) sum = Plus(sum, Of(light.ambient));
    return sum;
}

void SetVertexDeclarationOf(Core& core, const Material& material)
{
    // Items bring the declaration of the streams they hold; a material that knows its
    // programs' layout sets it first.
    (void)core;
    (void)material;
}

// Readies a solid material for a pass that lights it through its diffuse stage (1); false
// when it has none, and the material is passed over.
bool ApplyDiffuseStage(Core& core, Material& material)
{
    // The material goes first and its stage after it, so what the stage sets wins. The material
    // has already been applied when the missing stage makes this return false.
    material.Apply();
    SetVertexDeclarationOf(core, material);
    const ShaderStage* stage = material.GetShaderStage(1);
    if (!stage) return false;
    stage->ApplyShaders();
    stage->ApplyTextures();
    stage->ApplyOperations();
    return true;
}

// Binds both shaders of a named pair. If the manager or the pair is missing, null is passed for
// both instead of skipping the calls.
void UseBuiltInPair(Core& core, const char* name)
{
    ShaderManager* manager = GetShaderManager();
    Shader* pair = manager ? manager->GetShader(name) : nullptr;
    core.TQSetVertexShader(pair ? pair->GetVertexShader() : nullptr);
    core.TQSetPixelShader(pair ? pair->GetPixelShader() : nullptr);
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

const char* RenderQueue::GroupName(int group)
{
    static const char* const kNames[kGroups] = {"SOLID", "ALPHA", "FX", "Particles"};
    return group >= 0 && group < kGroups ? kNames[group] : "";
}

RenderQueue::RenderQueue(Core& core) : m_core(core)
{
    // The alpha array is filled with nulls up front, so its size, not its contents, matches the
    // capacity; m_iAlphaCount says how many slots are in use.
    m_alpha.assign(std::size_t(kInitialCapacity), nullptr);
}

RenderQueue::~RenderQueue()
{
    Clear();
}

// Forgets the filed items and returns to the starting capacity. m_bDirty can be false here because
// the emptied groups and the alpha count of 0 already agree.
void RenderQueue::Clear()
{
    for (MaterialMap& group : m_groups)
        group.clear();
    m_iItemCount = 0;
    m_iCapacity = kInitialCapacity;
    m_alpha.assign(std::size_t(kInitialCapacity), nullptr);
    m_iAlphaCount = 0;
    m_triangles.clear();
    m_bSorterBuilt = false;
    m_bDirty = false;
}

void RenderQueue::Add(int group, RenderItem* item)
{
    // A null item and an item without a material take the same path: logged and not filed.
    Material* material = item ? item->GetRenderMaterial() : nullptr;
    if (!material) {
        CTQLog::Instance().Error("Item has no material, not adding to renderqueue");
        return;
    }
    if (group < 0 || group >= kGroups) return;
    // The item is filed under the material it has now. A later change of its material does not
    // move it to another list.
    std::vector<RenderItem*>& items = m_groups[group][material];
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    // The counter rises on each accepted call, also for an item already in the list, and Remove
    // leaves it alone, so it is an upper bound on the filed items. Reaching the capacity
    // multiplies it by four, which keeps m_alpha larger than the number of items it may have to
    // take.
    if (++m_iItemCount >= m_iCapacity) {
        m_iCapacity *= 4;
        m_alpha.resize(std::size_t(m_iCapacity), nullptr);
    }
    // A new item makes both the collected alpha array and the triangle list stale.
    m_bDirty = true;
    m_bSorterBuilt = false;
}

// Searches the lists themselves rather than asking the item for its material, so it also finds an
// item whose material has changed since Add. It stops at the first hit: an item filed in two
// groups needs two calls. An emptied list stays in its map, which is why the passes test for empty
// lists.
void RenderQueue::Remove(RenderItem* item)
{
    for (MaterialMap& group : m_groups)
        for (auto& [material, items] : group) {
            auto it = std::find(items.begin(), items.end(), item);
            if (it == items.end()) continue;
            items.erase(it);
            // The alpha array and the sorter must not keep the item.
            std::replace(m_alpha.begin(), m_alpha.end(), item, static_cast<RenderItem*>(nullptr));
            // Erasing the triangles in place keeps the rest of the list valid, so m_bSorterBuilt
            // need not be reset.
            std::erase_if(m_triangles, [item](const Triangle& t) { return t.item == item; });
            m_bDirty = true;
            return;
        }
}

const std::vector<RenderItem*>* RenderQueue::Items(int group, Material* material) const
{
    // Looks up with find, so asking for an unknown material does not create an empty list for it.
    // The returned pointer is into the queue's own map and ends with Clear.
    if (group < 0 || group >= kGroups) return nullptr;
    auto it = m_groups[group].find(material);
    return it == m_groups[group].end() ? nullptr : &it->second;
}

// Loads the matrices of one item: registers 0 to 3 hold world × view × projection, 4 to 7 the
// world, 8 to 11 its inverse and 56 to 59 view × projection. It must run again for each item,
// since the next one overwrites them.
void RenderQueue::LoadObjectConstants(const RenderItem& item)
{
    const gfx::Matrix& world = item.GetRenderWorld();
    m_core.TQSetWorld(world);
    const gfx::Matrix viewProjection = m_core.GetView() * m_core.GetProjection();
    // The matrices are made for row vectors. Transposed, each register holds one column, so a dot
    // product of the position with a register gives one output component.
    const gfx::Matrix wvp = math::Transpose(world * viewProjection);
    m_core.TQSetVSConstantFloat(0, &wvp.m[0][0], 4);
    const gfx::Matrix vp = math::Transpose(viewProjection);
    m_core.TQSetVSConstantFloat(56, &vp.m[0][0], 4);
    const gfx::Matrix w = math::Transpose(world);
    m_core.TQSetVSConstantFloat(4, &w.m[0][0], 4);
    // Uploaded without a transpose, so each register holds a row of the inverse; dot products with
    // them multiply by the inverse transpose, the form that keeps normals perpendicular under
    // uneven scaling. For a singular world, Inverse leaves this matrix at its default.
    gfx::Matrix inverse;
    math::Inverse(world, inverse);
    m_core.TQSetVSConstantFloat(8, &inverse.m[0][0], 4);
}

// The constants have to be loaded before the item draws, as Draw is given only the time.
void RenderQueue::SetObjectConstants(RenderItem& item, float seconds)
{
    LoadObjectConstants(item);
    item.Draw(seconds);
}

void RenderQueue::DrawItems(const std::vector<RenderItem*>& items, float seconds)
{
    for (RenderItem* item : items)
        if (item->IsDrawable()) SetObjectConstants(*item, seconds);
}

// Passes 2 to 5 share one routine, and the pass number doubles as the material's shader stage
// index. Other numbers draw nothing. Effects, particles and the translucent solids are not reached
// from here.
void RenderQueue::Render(int pass, float seconds, const std::vector<Light>& lights)
{
    if (pass == 0)
        RenderAmbient(seconds, lights);
    else if (pass == 1)
        RenderDiffuse(seconds, lights);
    else if (pass >= 2 && pass <= 5)
        RenderPerLight(pass, seconds, lights);
    else if (pass == 6)
        RenderAlpha(seconds, lights);
}

void RenderQueue::RenderAmbient(float seconds, const std::vector<Light>& lights)
{
    m_core.TQSetRenderState(gfx::RS_ZENABLE, 1);
    m_core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    // This pass fills the depth buffer with the nearest surfaces. The later solid passes compare
    // with less-or-equal, so the same surfaces pass again at equal depth.
    m_core.TQSetRenderState(gfx::RS_ZFUNC, gfx::CMP_LESS);
    m_core.TQSetRenderState(gfx::RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    m_core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    // The sum starts with alpha 1, so without enabled lights the material's own ambient alpha is
    // kept.
    const Rgba ambient = AmbientSum(lights, {{0, 0, 0, 1}});
    for (auto& [material, items] : m_groups[SOLID]) {
        if (items.empty()) continue;
        SetVertexDeclarationOf(m_core, *material);
        const ShaderStage* stage = material->GetShaderStage(0);
        if (!stage) continue;
        stage->ApplyTextures();
        UseBuiltInPair(m_core, "ambient.vsh");
        // Ambient reflection plus emission: a material red of 0.5 under lights of 0.2 and 0.3 with
        // emissive red 0.1 gives 0.5 × 0.5 + 0.1 = 0.35.
        Vs(m_core, 17, Plus(Times(Of(material->GetAmbient()), ambient), Of(material->GetEmissive())));
        DrawItems(items, seconds);
    }
}

// Draws the solid group once per enabled light. The first light is drawn with blending off and
// replaces what the ambient pass left, so it has to bring the ambient term itself. With no enabled
// light nothing is drawn and the ambient picture stays.
void RenderQueue::RenderDiffuse(float seconds, const std::vector<Light>& lights)
{
    m_core.TQSetRenderState(gfx::RS_ZENABLE, 1);
    m_core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    m_core.TQSetRenderState(gfx::RS_ZFUNC, gfx::CMP_LESSEQUAL);
    m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    m_core.TQSetRenderState(gfx::RS_SPECULARENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    m_core.TQSetPixelShader(nullptr);
    const Rgba ambient = AmbientSum(lights, {});
    // Counts enabled lights only, so a disabled light at the front of the list does not take the
    // place of the opaque first draw.
    int index = 0;
    for (const Light& light : lights) {
        if (!light.enabled) continue;
        if (index > 0) {
            // Each further light is added on top of what the first drew.
            m_core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
            m_core.TQSetRenderState(gfx::RS_ZFUNC, gfx::CMP_LESSEQUAL);
            m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
            m_core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
            m_core.TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_ONE);
            m_core.TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ONE);
        }
        Vs(m_core, 21, Position(light.position, 0));
        for (auto& [material, items] : m_groups[SOLID]) {
            if (items.empty()) continue;
            if (!ApplyDiffuseStage(m_core, *material)) continue;
            // Ambient and emission belong to the first light alone; added again with each further
            // light, they would brighten the picture with the number of lights.
            Ps(m_core, 4,
               index == 0 ? Plus(Times(Of(material->GetAmbient()), ambient), Of(material->GetEmissive()))
                          : Rgba{});
            Vs(m_core, 19, Times(Of(material->GetDiffuse()), Of(light.diffuse)));
            DrawItems(items, seconds);
        }
        ++index;
    }
}

// Draws the solid items accepted by include as a blend over the present picture. Only the first
// enabled light shades them, though the ambient term sums all enabled lights. Without an enabled
// light, or at opacity 0 or less, no state is touched.
void RenderQueue::RenderTranslucent(float seconds, const std::vector<Light>& lights, float opacity,
                                    const std::function<bool(const RenderItem&)>& include)
{
    const auto light = std::find_if(lights.begin(), lights.end(), [](const Light& l) { return l.enabled; });
    if (light == lights.end() || opacity <= 0) return;
    const float a = std::min(opacity, 1.0f);
    // The opacity travels as the blend factor, so it does not depend on the alpha of the material
    // or its textures. At 0.25 the result is a quarter of the item and three quarters of what was
    // there.
    const std::uint32_t factor = Color::Pack(a, a, a, a);
    const Rgba ambient = AmbientSum(lights, {});
    m_core.TQSetPixelShader(nullptr);
    Vs(m_core, 21, Position(light->position, 0));
    for (auto& [material, items] : m_groups[SOLID]) {
        if (items.empty()) continue;
        if (!ApplyDiffuseStage(m_core, *material)) continue;
        // Set after the material and its stage, so that states they set cannot replace this blend.
        m_core.TQSetRenderState(gfx::RS_ZENABLE, 1);
        m_core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
        m_core.TQSetRenderState(gfx::RS_ZFUNC, gfx::CMP_LESSEQUAL);
        m_core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 0);
        m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
        m_core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
        m_core.TQSetRenderState(gfx::RS_BLENDFACTOR, factor);
        m_core.TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_BLENDFACTOR);
        m_core.TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_INVBLENDFACTOR);
        Ps(m_core, 4, Plus(Times(Of(material->GetAmbient()), ambient), Of(material->GetEmissive())));
        Vs(m_core, 19, Times(Of(material->GetDiffuse()), Of(light->diffuse)));
        for (RenderItem* item : items)
            if (item->IsDrawable() && include(*item)) SetObjectConstants(*item, seconds);
    }
    // Depth writing and blending go back to the opaque settings for whatever is drawn next.
    m_core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 1);
    m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
}

// Loads the products of material and light for one stage. Both callers have applied the stage
// before this and skip a material without it, so the fallback value of 1 is not reached from them.
void RenderQueue::SetPerLightConstants(Material& material, int stage, const Light& light)
{
    const ShaderStage* shaderStage = material.GetShaderStage(unsigned(stage));
    const Rgba diffuse = Times(Of(material.GetDiffuse()), Of(light.diffuse));
    // The highlight is tinted by the light's diffuse colour; its separate specular field is not
    // read.
    const Rgba specular = Times(Of(material.GetSpecular()), Of(light.diffuse));
    const float stageValue = shaderStage ? shaderStage->GetValue() : 1.0f;
    Vs(m_core, 19, diffuse);
    Vs(m_core, 20, specular);
    Vs(m_core, 18, Splat(stageValue));
    Vs(m_core, 42, Splat(material.bumpScale));
    Ps(m_core, 0, diffuse);
    Ps(m_core, 1, specular);
    Ps(m_core, 5, Splat(material.GetPower()));
    Ps(m_core, 6, Splat(stageValue));
}

// Adds one shader stage of each solid material for each enabled light. Source and destination both
// count in full, so the contributions pile up on the earlier passes, and depth stays as those
// passes wrote it.
void RenderQueue::RenderPerLight(int stageIndex, float seconds, const std::vector<Light>& lights)
{
    m_core.TQSetRenderState(gfx::RS_ZENABLE, 1);
    m_core.TQSetRenderState(gfx::RS_ZWRITEENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_ZFUNC, gfx::CMP_LESSEQUAL);
    m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 1);
    m_core.TQSetRenderState(gfx::RS_LIGHTING, 0);
    m_core.TQSetRenderState(gfx::RS_SPECULARENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    m_core.TQSetRenderState(gfx::RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    m_core.TQSetRenderState(gfx::RS_BLENDOP, gfx::BLENDOP_ADD);
    m_core.TQSetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_ONE);
    m_core.TQSetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ONE);
    Vs(m_core, 16, Position(m_core.GetCameraPosition(), 1));
    for (const Light& light : lights) {
        if (!light.enabled) continue;
        Vs(m_core, 21, Position(light.position, 1));
        for (auto& [material, items] : m_groups[SOLID]) {
            if (items.empty()) continue;
            // Repeated for each light, because the loop visits all other materials in between.
            material->Apply();
            SetVertexDeclarationOf(m_core, *material);
            // A material without this stage simply adds nothing in this pass.
            const ShaderStage* stage = material->GetShaderStage(unsigned(stageIndex));
            if (!stage) continue;
            stage->Apply();
            SetPerLightConstants(*material, stageIndex, light);
            DrawItems(items, seconds);
        }
    }
}

void RenderQueue::RenderFX(float seconds, const std::vector<Light>& lights)
{
    for (auto& [material, items] : m_groups[FX]) {
        // Materials in this group that do not offer the effect interface are passed over.
        auto* effect = dynamic_cast<IEffectMaterial*>(material);
        if (!effect || !effect->IsEffectLoaded() || items.empty()) continue;
        SetVertexDeclarationOf(m_core, *material);
        // A failed start returns 0 passes, so the loop below draws nothing.
        const unsigned passes = effect->BeginEffect(lights, m_core.GetCameraPosition(), seconds);
        for (unsigned p = 0; p < passes; ++p) {
            if (!effect->BeginPass(p)) {
                CTQLog::Instance().Error("[quarn][renderqueue]: BeginPass for pass " + std::to_string(p) +
                                         " in effect renderqueue failed.");
                // EndPass is skipped too, since the pass never began.
                continue;
            }
            for (RenderItem* item : items) {
                if (!item->IsDrawable()) continue;
                // The matrices change inside a running pass, so they must be committed before the
                // draw to take effect. The effect gets them as parameters, and LoadObjectConstants
                // is not used here.
                effect->SetObjectMatrices(item->GetRenderWorld(), m_core.GetView(), m_core.GetProjection());
                effect->CommitChanges();
                m_core.TQSetWorld(item->GetRenderWorld());
                item->Draw(seconds);
            }
            if (!effect->EndPass())
                CTQLog::Instance().Error("[quarn][renderqueue]: EndPass for pass " + std::to_string(p) +
                                         " in effect renderqueue failed.");
        }
        effect->EndEffect();
    }
    // An effect pass may have turned blending on, so it is switched off for what follows.
    m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
}

// The queue applies no material and loads no constants here; a particle item has to set up what it
// needs in its own Draw.
void RenderQueue::RenderParticles(float seconds)
{
    for (auto& [material, items] : m_groups[PARTICLES])
        for (RenderItem* item : items)
            if (item->IsDrawable()) item->Draw(seconds);
}

// The order is that of the material map, then of adding within a material. The group is used as an
// index without a check, so it must be in range.
std::vector<RenderItem*> RenderQueue::CollectDrawable(int group) const
{
    std::vector<RenderItem*> out;
    for (const auto& [material, items] : m_groups[group])
        for (RenderItem* item : items)
            if (item->IsDrawable()) out.push_back(item);
    return out;
}

// Orders the collected items back to front by view depth and closes the gaps left by Remove. Slots
// beyond the new m_iAlphaCount may keep old pointers, so readers must stop at that count.
void RenderQueue::SortAlphaItems(float seconds)
{
    const gfx::Matrix& view = m_core.GetView();
    std::vector<std::pair<float, RenderItem*>> keyed;
    keyed.reserve(std::size_t(m_iAlphaCount));
    for (int i = 0; i < m_iAlphaCount; ++i) {
        RenderItem* item = m_alpha[std::size_t(i)];
        if (!item) continue;
        float depth;
        if (m_iSortStrategy == WORLD_Z) {
            const gfx::Matrix& world = item->GetRenderWorld();
            // Only the item's origin counts here: the translation row of its world matrix, taken
            // into view space.
            depth = math::TransformPoint({world.m[3][0], world.m[3][1], world.m[3][2]}, view).z;
        } else {
            depth = item->SortDepth(m_iSortStrategy, item->GetRenderWorld() * view, seconds);
        }
        keyed.emplace_back(depth, item);
    }
    // View z grows away from the camera, so the larger depth comes first: 3, 9, 5 becomes 9, 5, 3.
    // A stable sort keeps items of equal depth in a steady order between frames.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    m_iAlphaCount = int(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_alpha[i] = keyed[i].second;
}

// The order held in m_alpha, skipping slots that Remove has set to null. Triangle sorting does not
// write that array, so after it this still answers with the earlier order.
std::vector<RenderItem*> RenderQueue::AlphaOrder() const
{
    std::vector<RenderItem*> out;
    for (int i = 0; i < m_iAlphaCount; ++i)
        if (m_alpha[std::size_t(i)]) out.push_back(m_alpha[std::size_t(i)]);
    return out;
}

void RenderQueue::SetAlphaLightConstants(const std::vector<Light>& lights)
{
    Vs(m_core, 16, Position(m_core.GetCameraPosition(), 1));
    Rgba ambient;
    int count = 0;
    for (const Light& light : lights) {
        // Registers 21 to 25, 26 to 30 and 36 to 40 hold five lights; a sixth would write
        // over the ambient sums.
        if (!light.enabled || count == kMaxShaderLights) continue;
        // Slots are numbered by enabled lights: with the second of three switched off, the third
        // uses registers 22, 37 and 27.
        Vs(m_core, 21 + std::uint32_t(count), Position(light.position, 0));
        Vs(m_core, 36 + std::uint32_t(count), Of(light.diffuse));
        ambient = Plus(ambient, Of(light.ambient));
        // A running sum, not the single light's ambient: reds of 0.1 and 0.2 put 0.1 in register
        // 26 and 0.3 in 27, so the last slot in use holds the total.
        Vs(m_core, 26 + std::uint32_t(count), ambient);
        ++count;
    }
    // The loop counter of the built-in programs: only lights whose registers were set.
    const std::int32_t loop[4] = {count, 0, 1, 0};
    m_core.TQSetVSConstantInt(0, loop, 1);
}

// Prepares one material for alpha drawing. Its colours are loaded without multiplying in a light,
// because the light colours have registers of their own here.
void RenderQueue::ApplyAlphaMaterial(Material& material)
{
    material.Apply();
    // Comes after Apply so that the material's alpha blending flag has the last word.
    m_core.TQSetRenderState(gfx::RS_ALPHABLENDENABLE, material.GetAlphaBlending() ? 1 : 0);
    SetVertexDeclarationOf(m_core, material);
    const ShaderStage* stage = material.GetShaderStage(6);
    if (stage) {
        stage->ApplyShaders();
        stage->ApplyTextures();
        stage->ApplyOperations();
    } else {
        m_core.TQSetVertexShader(nullptr);
        m_core.TQSetPixelShader(nullptr);
    }
    Vs(m_core, 41, Of(material.GetEmissive()));
    Vs(m_core, 19, Of(material.GetDiffuse()));
    Vs(m_core, 17, Of(material.GetAmbient()));
    Ps(m_core, 4, Of(material.GetAmbient()));
}

// Draws the item once more for each enabled light when its material has a stage 4. With three
// enabled lights, an item is drawn four times in all, counting the base draw in DrawAlphaItem. The
// limit of kMaxShaderLights does not apply, as each draw handles one light.
void RenderQueue::DrawStageLights(Material& material, RenderItem& item, float seconds,
                                  const std::vector<Light>& lights)
{
    const ShaderStage* stage = material.GetShaderStage(4);
    if (!stage) return;
    for (const Light& light : lights) {
        if (!light.enabled) continue;
        Vs(m_core, 21, Position(light.position, 1));
        stage->Apply();
        SetPerLightConstants(material, 4, light);
        SetObjectConstants(item, seconds);
    }
}

void RenderQueue::DrawAlphaItem(RenderItem& item, float seconds, const std::vector<Light>& lights)
{
    Material* material = item.GetRenderMaterial();
    if (!material) return;
    ApplyAlphaMaterial(*material);
    SetObjectConstants(item, seconds);
    DrawStageLights(*material, item, seconds, lights);
}

void RenderQueue::RenderAlpha(float seconds, const std::vector<Light>& lights)
{
    if (m_iSortStrategy == TRIANGLES) return RenderAlphaTriangles(seconds, lights);
    if (m_iSortStrategy == BY_OBJECT) return RenderAlphaByObject(seconds, lights);
    // Collecting takes only items that are drawable now.
    if (m_bDirty) {
        const std::vector<RenderItem*> items = CollectDrawable(ALPHA);
        if (items.size() > m_alpha.size()) m_alpha.resize(items.size(), nullptr);
        std::copy(items.begin(), items.end(), m_alpha.begin());
        m_iAlphaCount = int(items.size());
    }
    // ASSIGNED_ID keeps the collected order, so the array can be reused until Add or Remove marks
    // it stale. The sorting strategies leave the flag set, and the next call collects again.
    if (m_iSortStrategy == ASSIGNED_ID)
        m_bDirty = false;
    else
        SortAlphaItems(seconds);
    SetAlphaLightConstants(lights);
    for (int i = 0; i < m_iAlphaCount; ++i) {
        RenderItem* item = m_alpha[std::size_t(i)];
        // The array may stem from an earlier call, so slots can be null and visibility is asked
        // again.
        if (item && item->IsDrawable()) DrawAlphaItem(*item, seconds, lights);
    }
}

// Sorts whole scene objects and draws the parts of each one together, in the order they were
// collected. An item that does not override GetRenderOwner is its own owner and forms an object of
// one.
void RenderQueue::RenderAlphaByObject(float seconds, const std::vector<Light>& lights)
{
    const gfx::Matrix& view = m_core.GetView();
    struct Object {
        const void* owner;
        std::vector<RenderItem*> items;
        float depth = 0;
    };
    std::vector<Object> objects;
    for (RenderItem* item : CollectDrawable(ALPHA)) {
        auto it = std::find_if(objects.begin(), objects.end(),
                               [item](const Object& o) { return o.owner == item->GetRenderOwner(); });
        if (it == objects.end()) it = objects.insert(objects.end(), Object{item->GetRenderOwner(), {}, 0});
        it->items.push_back(item);
    }
    if (objects.size() > m_alpha.size()) {
        CTQLog::Instance().Debug("Too many alpha objects in scene, resizing");
        m_alpha.resize(objects.size() * 2, nullptr);
        m_iCapacity = int(m_alpha.size());
    }
    // An object's depth is the mean of its parts' bounding-sphere centres.
    for (Object& object : objects) {
        for (RenderItem* item : object.items)
            object.depth += item->SortDepth(BOUNDING_SPHERE_CENTER, item->GetRenderWorld() * view, seconds);
        // Each object was created together with its first item, so the divisor is at least 1.
        // Parts at depths 4 and 8 give the object 6.
        object.depth /= float(object.items.size());
    }
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Object& a, const Object& b) { return a.depth > b.depth; });
    SetAlphaLightConstants(lights);
    // The drawn order is written back to m_alpha, where AlphaOrder can read it.
    m_iAlphaCount = 0;
    for (const Object& object : objects)
        for (RenderItem* item : object.items) {
            m_alpha[std::size_t(m_iAlphaCount < int(m_alpha.size()) ? m_iAlphaCount : 0)] = item;
            if (m_iAlphaCount < int(m_alpha.size())) ++m_iAlphaCount;
            DrawAlphaItem(*item, seconds, lights);
        }
}

// Sorts single triangles across all alpha items, so that items which reach into each other can
// still blend in order. The list of triangles is kept between calls, but depths are worked out
// anew each time because camera and items move.
void RenderQueue::RenderAlphaTriangles(float seconds, const std::vector<Light>& lights)
{
    if (!m_bSorterBuilt) {
        m_triangles.clear();
        for (RenderItem* item : CollectDrawable(ALPHA)) {
            const std::uint32_t count = item->GetTriangleCount();
            // An item reporting no triangles is logged and does not appear under this strategy.
            if (count == 0) CTQLog::Instance().Debug("FAILED ADDING SUBMESHINSTANCE INTO B2F SORTER!");
            for (std::uint32_t i = 0; i < count; ++i)
                m_triangles.push_back({item, i, 0.0f});
        }
        m_bSorterBuilt = true;
    }
    const auto sortStart = std::chrono::steady_clock::now();
    const gfx::Matrix& view = m_core.GetView();
    for (Triangle& t : m_triangles)
        t.depth = math::TransformPoint(t.item->GetTriangleCentre(t.index), t.item->GetRenderWorld() * view).z;
    std::stable_sort(m_triangles.begin(), m_triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.depth > b.depth; });
    const auto drawStart = std::chrono::steady_clock::now();
    SetAlphaLightConstants(lights);
    const RenderItem* current = nullptr;
    for (const Triangle& t : m_triangles) {
        // Needed because the list outlives a call: an item hidden since it was built is still in
        // it.
        if (!t.item->IsDrawable()) continue;
        // Material and constants are loaded only when the item changes. For triangles of A, A, B,
        // A that makes three loads, the last because B has overwritten A's constants.
        if (t.item != current) {
            if (Material* material = t.item->GetRenderMaterial()) ApplyAlphaMaterial(*material);
            // Only loads the constants; SetObjectConstants would also draw the whole item.
            LoadObjectConstants(*t.item);
            current = t.item;
        }
        t.item->DrawTriangle(t.index);
    }
    const auto end = std::chrono::steady_clock::now();
    CTQLog::Instance().Debug("Sorting took: " + std::to_string(Milliseconds(drawStart - sortStart)) + " ms.");
    CTQLog::Instance().Debug("Rendering took: " + std::to_string(Milliseconds(end - drawStart)) + " ms.");
    (void)seconds;
}

} // namespace quarn
