#pragma once
// "Scene Part\Billboard": a picture on a quad placed in a 3D scene. The quad is scaled,
// turned in place about the orientation vector, moved to its position and then turned with
// the scene about the rotation vector (angles in degrees; both axes point up at first). It
// is seen through the scene's camera (the view and projection the device holds when it
// draws), or through its own "Billboard Camera" (at (0, 0, -2) looking at the origin) when
// "Own Camera" is set. Its input slot takes a renderable modifier whose target picture it
// shows instead of the file.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/scene/BillBoard3D.h"
#include "engine/scene/Camera.h"

namespace quarn {
class IAbstractRenderableModifier;
}

class CBillBoardModifier3D : public Tolvark::DemoSys::CTQModifier<CBillBoardModifier3D>,
                             public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Scene Part\\Billboard";
    static constexpr const char* kImageFilter = "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp";
    static constexpr const char* kCameraName = "Billboard Camera";

    explicit CBillBoardModifier3D(Tolvark::DemoSys::IEntityFactory* factory);
    ~CBillBoardModifier3D() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int* timeMs) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    quarn::BillBoard3D& GetBillBoard() { return m_billBoard; }
    quarn::Camera& GetCamera() { return m_camera; }
    // Scale, orientation, position, then rotation, from the parameters.
    pallomir::gfx::Matrix ComputeWorld() const;

private:
    void DeclareParams();
    void OnTexture();
    void OnLook();
    void PlaceCamera();

    quarn::BillBoard3D m_billBoard;
    quarn::Camera m_camera;
    Tolvark::Data::CTQFileName m_CFileName, m_CAlphaFileName;
    Tolvark::Data::CTQBool m_COwnCamera{true}, m_CCulling{false};
    Tolvark::Data::CTQFloat m_CPos[3] = {Tolvark::Data::CTQFloat(0.0f), Tolvark::Data::CTQFloat(0.0f),
                                         Tolvark::Data::CTQFloat(0.0f)};
    Tolvark::Data::CTQFloat m_CRotation[4] = {Tolvark::Data::CTQFloat(0.0f), Tolvark::Data::CTQFloat(1.0f),
                                              Tolvark::Data::CTQFloat(0.0f), Tolvark::Data::CTQFloat(0.0f)};
    Tolvark::Data::CTQFloat m_COrientation[4] = {Tolvark::Data::CTQFloat(0.0f), Tolvark::Data::CTQFloat(1.0f),
                                                 Tolvark::Data::CTQFloat(0.0f),
                                                 Tolvark::Data::CTQFloat(0.0f)};
    Tolvark::Data::CTQFloat m_CScale[3] = {Tolvark::Data::CTQFloat(1.0f), Tolvark::Data::CTQFloat(1.0f),
                                           Tolvark::Data::CTQFloat(1.0f)};
    Tolvark::Data::CTQBool m_CAlphaBlending{true};
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
    Tolvark::Data::CTQEnum m_CFilter;
    Tolvark::Data::CTQBool m_CHandleInput{true};
    Tolvark::Data::CTQString m_CLoadedName, m_CLoadedAlpha;
    quarn::IAbstractRenderableModifier* m_pInput = nullptr;
};

using CBillBoardModifier3DFactory = Tolvark::DemoSys::CTQEntitityFactory<CBillBoardModifier3D>;
