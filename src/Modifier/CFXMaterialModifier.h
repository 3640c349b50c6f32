#pragma once
// "Scene Part\FX Material": an effect material of a scene on a modifier slot, for the
// modifiers that work on effect materials. Its effect-file parameter is kept only so that
// demos naming it still load; the material's effect comes from the scene.
#include "Data/CTQFileName.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CFXMatHostingModifierStub.h"

class CFXMaterialModifier : public CFXMatHostingModifierStub<CFXMaterialModifier> {
public:
    static constexpr const char* kTypeName = "Scene Part\\FX Material";
    static constexpr const char* kEffectFilter = "Effect File (*.fx)|*.fx|All Files (*.*)|*.*";

    explicit CFXMaterialModifier(Tolvark::DemoSys::IEntityFactory* factory);
    const Tolvark::Data::CTQString& GetTypeName() const override;

private:
    Tolvark::Data::CTQFileName m_CFileName;
};

using CFXMaterialModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CFXMaterialModifier>;
