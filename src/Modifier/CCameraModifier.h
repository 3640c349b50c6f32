#pragma once
// "Scene Part\Camera": a scene's camera as animatable parameters. Static cameras take the
// positions as they are; moving ones take them as offsets to their animated points. The
// custom rotation is a matrix this modifier owns and the camera multiplies into its view.
#include "Data/CTQString.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CScenePartLink.h"
#include "platform/gfx/GfxTypes.h"

namespace quarn {
class Camera;
}

class CCameraModifier : public Tolvark::DemoSys::CTQModifier<CCameraModifier>,
                        public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Scene Part\\Camera";

    explicit CCameraModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CCameraModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int* timeMs) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    quarn::Camera* GetCamera() const { return m_pCamera; }
    const pallomir::gfx::Matrix& GetCustomMatrix() const { return m_custom; }
    // The custom rotation from angles in degrees about the three axes.
    static pallomir::gfx::Matrix RotationFromAngles(float xDegrees, float yDegrees, float zDegrees);

private:
    void DeclareParams();
    void OnStatic();
    void OnRotation();
    void OnFov();
    void OnClip();
    void OnOrthographic();
    void OnViewVolume();

    void OnSceneLost();

    quarn::Camera* m_pCamera = nullptr;
    CScenePartLink m_link{[this] { OnSceneLost(); }};
    pallomir::gfx::Matrix m_custom;

    Tolvark::Data::CTQString m_CName;
    Tolvark::Data::CTQBool m_CStatic{false};
    Tolvark::Data::CTQFloat m_CX{0.0f}, m_CY{0.0f}, m_CZ{0.0f};
    Tolvark::Data::CTQFloat m_CTargetX{0.0f}, m_CTargetY{0.0f}, m_CTargetZ{0.0f};
    Tolvark::Data::CTQFloat m_CRotX{0.0f}, m_CRotY{0.0f}, m_CRotZ{0.0f};
    Tolvark::Data::CTQFloat m_CFov{0.8f};
    Tolvark::Data::CTQFloat m_CNear{0.0f}, m_CFar{1000.0f};
    Tolvark::Data::CTQFloat m_CAspect{1.3f};
    Tolvark::Data::CTQBool m_COrthographic{false};
    Tolvark::Data::CTQFloat m_CVolumeWidth{0.1f}, m_CVolumeHeight{0.1f};
};

using CCameraModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CCameraModifier>;
