#pragma once
// The drawing order of a scene. Drawables are filed in four groups by their material and
// drawn in a fixed sequence: an ambient pass and up to five lighting passes over the solid
// group, the effect materials, the particles, and last the transparent group back to front.
// Grouping by material applies each material and stage once per pass and light, not once
// per item. The queue also loads the per-object and per-light constant registers that the
// built-in programs read: that register layout is the contract with them.
#include "engine/renderqueue/Light.h"
#include "engine/renderqueue/RenderItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace quarn {

class Core;
class Material;

class RenderQueue {
public:
    enum Group { SOLID = 0, ALPHA = 1, FX = 2, PARTICLES = 3 };
    static constexpr int kGroups = 4;
    static constexpr int kInitialCapacity = 256;
    // The sorting strategies of the alpha group, by the key a scene stores.
    enum SortStrategy {
        FURTHEST_POINT = 0,
        NEAREST_POINT = 1,
        BOUNDING_SPHERE_CENTER = 2,
        CLOSEST_VERTEX = 3,
        ASSIGNED_ID = 4,
        WORLD_Z = 5,
        TRIANGLES = 6,
        BY_OBJECT = 7,
    };
    // The built-in programs hold registers for this many lights.
    static constexpr int kMaxShaderLights = 5;
    static const char* GroupName(int group);

    explicit RenderQueue(Core& core);
    virtual ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    virtual void Clear();
    // Files the item under its material; an item without material is refused (logged).
    virtual void Add(int group, RenderItem* item);
    // Pass 0 ambient, 1 diffuse, 2 to 5 the further per-light stages, 6 the alpha group.
    virtual void Render(int pass, float seconds, const std::vector<Light>& lights);

    void Remove(RenderItem* item);
    void RenderFX(float seconds, const std::vector<Light>& lights);
    void RenderParticles(float seconds);
    // The solid items that include accepts, drawn once more in the diffuse stage of the
    // first enabled light and blended over the picture with the constant opacity (0 to 1),
    // without writing depth: the trails of moving objects.
    void RenderTranslucent(float seconds, const std::vector<Light>& lights, float opacity,
                           const std::function<bool(const RenderItem&)>& include);
    // Loads the item's per-object registers and draws it.
    void SetObjectConstants(RenderItem& item, float seconds);

    void SetSortStrategy(int strategy) { m_iSortStrategy = strategy; }
    int GetSortStrategy() const { return m_iSortStrategy; }
    int GetItemCount() const { return m_iItemCount; }
    int GetCapacity() const { return m_iCapacity; }
    // The items of a group under a material, or null.
    const std::vector<RenderItem*>* Items(int group, Material* material) const;
    std::size_t MaterialCount(int group) const { return m_groups[group].size(); }
    // The alpha group in the order it was last drawn.
    std::vector<RenderItem*> AlphaOrder() const;

private:
    using MaterialMap = std::map<Material*, std::vector<RenderItem*>>;

    void LoadObjectConstants(const RenderItem& item);
    void RenderAmbient(float seconds, const std::vector<Light>& lights);
    void RenderDiffuse(float seconds, const std::vector<Light>& lights);
    void RenderPerLight(int stage, float seconds, const std::vector<Light>& lights);
    void RenderAlpha(float seconds, const std::vector<Light>& lights);
    void RenderAlphaTriangles(float seconds, const std::vector<Light>& lights);
    void RenderAlphaByObject(float seconds, const std::vector<Light>& lights);
    void SortAlphaItems(float seconds);
    void SetAlphaLightConstants(const std::vector<Light>& lights);
    void ApplyAlphaMaterial(Material& material);
    void DrawAlphaItem(RenderItem& item, float seconds, const std::vector<Light>& lights);
    void DrawStageLights(Material& material, RenderItem& item, float seconds,
                         const std::vector<Light>& lights);
    void SetPerLightConstants(Material& material, int stage, const Light& light);
    void DrawItems(const std::vector<RenderItem*>& items, float seconds);
    std::vector<RenderItem*> CollectDrawable(int group) const;

    MaterialMap m_groups[kGroups];
    struct Triangle {
        RenderItem* item;
        std::uint32_t index;
        float depth;
    };
    std::vector<Triangle> m_triangles;
    std::vector<RenderItem*> m_alpha;
    int m_iItemCount = 0;
    int m_iCapacity = kInitialCapacity;
    bool m_bDirty = false;
    int m_iAlphaCount = 0;
    int m_iSortStrategy = BOUNDING_SPHERE_CENTER;
    bool m_bSorterBuilt = false;
    Core& m_core;
};

} // namespace quarn
