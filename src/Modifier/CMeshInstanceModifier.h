/*
 * Holds the link between one mesh instance and its parameters. SetInput fills m_pInstance and
 * starts m_link's watch on the same data; the On... handlers then use the pointer whenever a
 * parameter changes. m_link calls OnSceneLost to drop the pointer without touching the instance.
 */
#pragma once
// "Scene Part\Mesh Instance": a mesh instance's custom transformation, visibility, shadow
// flag and alpha identifier as animatable parameters. While connected its outputs are the
// instance's parts and then the instance itself.
#include "Data/CTQString.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CScenePartLink.h"

namespace quarn {
class MeshInstance;
}

class CMeshInstanceModifier : public Tolvark::DemoSys::CTQModifier<CMeshInstanceModifier>,
                              public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Scene Part\\Mesh Instance";

    explicit CMeshInstanceModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CMeshInstanceModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    // Nothing is done per frame, because the handlers write each change when it happens.
    bool Update(const int*) override { return true; }
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    // Null while no instance is connected.
    quarn::MeshInstance* GetInstance() const { return m_pInstance; }

private:
    void DeclareParams();
    void Remember(Tolvark::DemoSys::IModifier* modifier);
    void OnTranslation();
    void OnScale();
    void OnRotation();
    void OnDoNotRender();
    void OnEffects();

    void OnSceneLost();

    quarn::MeshInstance* m_pInstance = nullptr;
    // The callback captures this, so it is valid only for the object it was built in.
    CScenePartLink m_link{[this] { OnSceneLost(); }};

    Tolvark::Data::CTQString m_CName;
    // Stored as the opposite of the visible flag: true here sets the instance and its parts to
    // invisible.
    Tolvark::Data::CTQBool m_CDoNotRender{false};
    Tolvark::Data::CTQFloat m_CX{0.0f}, m_CY{0.0f}, m_CZ{0.0f};
    Tolvark::Data::CTQFloat m_CScaleX{1.0f}, m_CScaleY{1.0f}, m_CScaleZ{1.0f};
    Tolvark::Data::CTQFloat m_CAxisX{0.0f}, m_CAxisY{0.0f}, m_CAxisZ{0.0f};
    Tolvark::Data::CTQFloat m_CAngle{0.0f};
    Tolvark::Data::CTQBool m_CCastShadows{false};
    // One value for the whole instance; it is copied to each part.
    Tolvark::Data::CTQInt m_CAlphaId{0};
};

using CMeshInstanceModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CMeshInstanceModifier>;
