#pragma once
// One texture slot of a material handed through a modifier slot: the stage of the material
// it feeds and the texture that stage's first layer names. The kind is the stage slot
// (1 diffuse, 2 bump, 3 environment, 6 alpha), so the same numbers name the texture's role
// wherever a material is described.
#include "Data/CTQString.h"
#include "DemoSys/IModifierData.h"

namespace quarn {
class Material;
class ShaderStage;
} // namespace quarn

class TextureModifierData : public Tolvark::DemoSys::CTQModifierData<TextureModifierData> {
public:
    enum Kind : unsigned { kDiffuse = 1, kBump = 2, kEnvironment = 3, kAlpha = 6 };

    TextureModifierData(quarn::Material* material, unsigned kind) : m_pMaterial(material), m_uKind(kind) {}

    unsigned GetKind() const { return m_uKind; }
    quarn::Material* GetMaterial() const { return m_pMaterial; }
    // The name of the texture the slot shows; empty when it shows none.
    Tolvark::Data::CTQString GetTextureName() const;
    // Loads the named file as a texture (through the engine's texture manager) and makes
    // the slot show it; false, with the slot unchanged, when it cannot be loaded.
    bool LoadTexture(const Tolvark::Data::CTQString& name);
    // Called once a frame by the modifier the slot is connected to.
    virtual void Update(float seconds);
    // Points the object at another material's slot (a modifier's output follows its input).
    void Retarget(quarn::Material* material, unsigned kind) { m_pMaterial = material, m_uKind = kind; }

private:
    quarn::ShaderStage* Stage() const;

    quarn::Material* m_pMaterial;
    unsigned m_uKind;
};
