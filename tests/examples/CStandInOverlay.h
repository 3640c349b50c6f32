#pragma once
// A drawing-free "Overlay" with the image layer's parameter set, for playing the example
// demos' scripts in a build that has no image layer: every parameter a script sets or
// animates exists with the same name and value type, and each update is recorded.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQModifier.h"
#include "Modifier/AbstractRenderableModifier.h"

#include <vector>

class CStandInOverlay : public quarn::AbstractRenderableModifier<CStandInOverlay>,
                        public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Overlay";

    explicit CStandInOverlay(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    // Renderable like the real layer, so that render textures take it as their input; it
    // draws nothing.
    quarn::IEffect* GetEffect() override { return nullptr; }
    bool Render(int, Tolvark::DemoSys::IModifier*) override { return true; }

    // The times of the updates since the last call.
    std::vector<int> TakeUpdates();

private:
    void AddFloat(Tolvark::DemoSys::CTQGizmo* group, Tolvark::Data::CTQFloat& value, const char* name,
                  float initial, const char* range);

    Tolvark::Data::CTQFileName m_CFileName;
    Tolvark::Data::CTQFileName m_CAlphaMap;
    Tolvark::Data::CTQFloat m_CGeometry[10];
    Tolvark::Data::CTQFloat m_CAngle;
    Tolvark::Data::CTQBool m_CAlphaBlending;
    quarn::Color m_CColor{1.0f, 1.0f, 1.0f, 1.0f};
    Tolvark::Data::CTQFloat m_CAlpha;
    Tolvark::Data::CTQEnum m_CSourceBlend;
    Tolvark::Data::CTQEnum m_CDestBlend;
    Tolvark::Data::CTQEnum m_CBlendOp;
    Tolvark::Data::CTQFloat m_CUV[4];
    Tolvark::Data::CTQEnum m_CAddressU;
    Tolvark::Data::CTQEnum m_CAddressV;
    Tolvark::Data::CTQBool m_CRotCenterIsScaleCenter;
    Tolvark::Data::CTQFloat m_CZoom;
    Tolvark::Data::CTQBool m_CHandleInput;
    std::vector<int> m_updates;
};
