#pragma once
// "Scene Part\Material": one material of a scene exposed as animatable parameters. Its input
// takes the material (from a material manager's outputs); connecting reads the material into
// the parameters, and from then on every change is written into the material. Its outputs
// are the material itself and its four texture slots (diffuse, bump, reflection, alpha),
// for texture modifiers.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/material/ShaderStage.h"
#include "engine/material/TextureModifierData.h"

#include <array>
#include <optional>

namespace quarn {
class Material;
}

class CMaterialModifier : public Tolvark::DemoSys::CTQModifier<CMaterialModifier>,
                          public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Scene Part\\Material";
    static constexpr const char* kImageFilter = "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp";
    static constexpr const char* kCubeFilter = "Cubemap files (*.dds)|*.dds";

    explicit CMaterialModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int*) override { return true; }
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    quarn::Material* GetMaterial() const { return m_pMaterial; }

private:
    // One texture pass: its map's file name, whether it is drawn, and the stage set aside
    // while it is not.
    struct Pass {
        explicit Pass(unsigned slotKind) : kind(slotKind) {}
        unsigned kind;
        Tolvark::Data::CTQFileName map;
        Tolvark::Data::CTQBool enabled{true};
        std::optional<quarn::ShaderStage> aside;
    };

    void DeclareParams();
    void ReadMaterial();
    void OnColors();
    void OnSpecular();
    void OnRenderTarget();
    void OnSpecial();
    void OnFilter();
    void OnMaps();
    void OnEnabled();
    void OnBlend();
    void ReturnStagesSetAside();

    quarn::Material* m_pMaterial = nullptr;
    Tolvark::Data::CTQString m_CName;
    quarn::Color m_CAmbient{0, 0, 0, 0}, m_CDiffuse{0, 0, 0, 0}, m_CSpecular{0, 0, 0, 0},
        m_CEmissive{0, 0, 0, 0};
    Tolvark::Data::CTQBool m_CSpecularEnable{false};
    Tolvark::Data::CTQString m_CDiffuseTarget;
    Tolvark::Data::CTQFloat m_CReflectionMix{1.0f};
    Tolvark::Data::CTQFloat m_CBumpScale{1.0f};
    Tolvark::Data::CTQEnum m_CMinFilter, m_CMagFilter, m_CMipFilter;
    std::array<Pass, 4> m_passes{Pass{TextureModifierData::kDiffuse}, Pass{TextureModifierData::kBump},
                                 Pass{TextureModifierData::kEnvironment}, Pass{TextureModifierData::kAlpha}};
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
    std::array<TextureModifierData, 4> m_slots{
        TextureModifierData{nullptr, TextureModifierData::kDiffuse},
        TextureModifierData{nullptr, TextureModifierData::kBump},
        TextureModifierData{nullptr, TextureModifierData::kEnvironment},
        TextureModifierData{nullptr, TextureModifierData::kAlpha}};
};

using CMaterialModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CMaterialModifier>;
