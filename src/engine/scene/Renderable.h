#pragma once
// Something the engine draws with a material. The material is either owned elsewhere (the
// material manager) or by the renderable itself; this base only points at it.
namespace quarn {

class Material;

class Renderable {
public:
    virtual ~Renderable() = default;

    Material* GetMaterial() const { return m_pMaterial; }
    virtual void SetMaterial(Material* material) { m_pMaterial = material; }

protected:
    Material* m_pMaterial = nullptr;
};

} // namespace quarn
