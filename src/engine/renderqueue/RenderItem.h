#pragma once
// What the render queue files and draws: one drawable part of a scene object (a sub-mesh
// instance, a particle system). The queue loads the per-object constants from the item's
// world matrix and then lets the item draw itself.
#include "Data/CTQString.h"
#include "platform/gfx/GfxTypes.h"

#include <cstdint>

namespace quarn {

class Material;

class RenderItem {
public:
    virtual ~RenderItem() = default;

    virtual Material* GetRenderMaterial() const = 0;
    // Both draw flags set: visible and not culled.
    virtual bool IsDrawable() const = 0;
    virtual const pallomir::gfx::Matrix& GetRenderWorld() const = 0;
    // Binds its streams and draws, at the time in seconds.
    virtual void Draw(float seconds) = 0;
    virtual Tolvark::Data::CTQString GetRenderName() const = 0;
    // The scene object the item belongs to: items of one object stay together when alpha
    // objects are sorted object by object.
    virtual const void* GetRenderOwner() const { return this; }
    // The view depth deciding the back-to-front order under an alpha sorting strategy,
    // with worldView the item's world matrix times the view matrix.
    virtual float SortDepth(int strategy, const pallomir::gfx::Matrix& worldView, float seconds) const = 0;

    // Triangles for sorting transparent geometry triangle by triangle: their number, the
    // centre of one in object space, and drawing one.
    virtual std::uint32_t GetTriangleCount() const { return 0; }
    virtual pallomir::gfx::Vector3 GetTriangleCentre(std::uint32_t) const { return {}; }
    virtual void DrawTriangle(std::uint32_t) {}
};

} // namespace quarn
