/*
 * Declares a modifier that keeps its own copies of a light's values next to a plain pointer to the
 * connected light. The link member watches the connected data and calls back when the scene is
 * lost, which clears that pointer.
 */
#pragma once
// "Scene Part\Light": a scene's light as animatable parameters. The colours reach the light
// scaled by the multiplier; a moved position reaches it at the next update.
#include "Data/CTQString.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CScenePartLink.h"

namespace quarn {
struct Light;
}

class CLightModifier : public Tolvark::DemoSys::CTQModifier<CLightModifier>,
                       public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Scene Part\\Light";

    explicit CLightModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int* timeMs) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    // Null while no light is connected or after its scene was lost; the light is not owned here.
    quarn::Light* GetLight() const { return m_pLight; }

private:
    void DeclareParams();
    void OnColors();
    void OnEnabled();
    void OnPosition();

    void OnSceneLost();

    quarn::Light* m_pLight = nullptr;
    // The callback captures this, so the link is tied to the address of this very object.
    CScenePartLink m_link{[this] { OnSceneLost(); }};
    // Raised by OnPosition; lowered by Update after writing and by SetInput after reading.
    bool m_bPositionChanged = false;

    Tolvark::Data::CTQString m_CName;
    Tolvark::Data::CTQBool m_CEnabled{true};
    Tolvark::Data::CTQFloat m_CMultiplier{1.0f};
    Tolvark::Data::CTQFloat m_CX{0.0f}, m_CY{0.0f}, m_CZ{0.0f};
    // Kept without the multiplier, which OnColors applies on the way to the light.
    quarn::Color m_CDiffuse{0, 0, 0, 0}, m_CAmbient{0, 0, 0, 0}, m_CSpecular{0, 0, 0, 0};
};

using CLightModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CLightModifier>;
