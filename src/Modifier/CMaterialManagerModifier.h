#pragma once
// "Misc\Material Manager": publishes every material of a scene's material manager on an
// output of its own, so that material parts can be connected to them one by one.
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"

class CMaterialManagerModifier : public Tolvark::DemoSys::CTQModifier<CMaterialManagerModifier> {
public:
    static constexpr const char* kTypeName = "Misc\\Material Manager";
    static constexpr const char* kNotMaterials =
        "Connection refused: the resource manager is not managing materials.";

    explicit CMaterialManagerModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return nullptr; }
    bool IsAnimatable() override { return false; }
    bool Update(const int*) override { return true; }
    // Throws kNotMaterials for a manager of other resources; the slot stays as it was.
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;
};

using CMaterialManagerModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CMaterialManagerModifier>;
