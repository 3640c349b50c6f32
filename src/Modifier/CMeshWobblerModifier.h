#pragma once
// "Effects\Mesh-Wobbel": wobbles the mesh of the mesh instance connected to it (see
// quarn::MeshWobbler) at every update.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/scene/MeshWobbler.h"

class CMeshWobblerModifier : public Tolvark::DemoSys::CTQModifier<CMeshWobblerModifier>,
                             public Tolvark::DemoSys::CTQAnimatable,
                             public quarn::MeshWobbler {
public:
    static constexpr const char* kTypeName = "Effects\\Mesh-Wobbel";

    explicit CMeshWobblerModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CMeshWobblerModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    // Without a mesh nothing moves: the text goes to the error log once, instead of an
    // exception that would end the demo for a part not connected yet.
    bool Update(const int* timeMs) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

private:
    void OnSettings();

    Tolvark::Data::CTQString m_CName;
    Tolvark::Data::CTQFloat m_CAmplitude{0.0f}, m_CFrequency{0.0f}, m_CPhase{0.0f};
    Tolvark::Data::CTQFloat m_CXInfluence{0.0f}, m_CYInfluence{0.0f}, m_CZInfluence{0.0f};
    bool m_bToldNoInput = false;
};

using CMeshWobblerModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CMeshWobblerModifier>;
