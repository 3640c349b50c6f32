#pragma once
// "Effects\Ribbon": draws the ribbons of a ribbon file (".rbp") along their paths as the demo
// time passes (see quarn::RibbonDrawer). The file's materials join the engine's material
// manager. With "Owns Cameras" the ribbons are seen through the first camera stored with
// each ribbon, otherwise through the scene's camera; with "Owns Lights" a ribbon's colour is
// its material's diffuse colour lit by the lights stored with it. A damaged file is refused
// (the reason goes to the error log) and leaves no ribbons.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/scene/RibbonDrawer.h"

#include <memory>
#include <string>
#include <vector>

class CRibbonModifier : public Tolvark::DemoSys::CTQModifier<CRibbonModifier>,
                        public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Effects\\Ribbon";
    static constexpr const char* kRibbonFilter = "Ribbon Files (*.rbp)|*.rbp";

    explicit CRibbonModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CRibbonModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int* timeMs) override;

    const std::vector<std::unique_ptr<quarn::AnimatedRibbon>>& GetRibbons() const { return m_ribbons; }
    const quarn::RibbonLook& GetLook() const { return m_look; }
    // Why the last file was refused; empty when it loaded.
    const std::string& GetRefusal() const { return m_refusal; }

private:
    void OnFile();
    void OnLook();
    std::uint32_t ColorOf(const quarn::AnimatedRibbon& ribbon) const;

    Tolvark::Data::CTQFileName m_CFileName;
    Tolvark::Data::CTQEnum m_CType, m_CShape;
    Tolvark::Data::CTQFloat m_CSpeed{1.0f}, m_CLength{1.0f};
    Tolvark::Data::CTQBool m_COwnsLights{true}, m_COwnsCameras{true};
    quarn::RibbonLook m_look;
    std::vector<std::unique_ptr<quarn::AnimatedRibbon>> m_ribbons;
    std::string m_refusal;
    std::unique_ptr<quarn::RibbonDrawer> m_pDrawer;
};

using CRibbonModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CRibbonModifier>;
