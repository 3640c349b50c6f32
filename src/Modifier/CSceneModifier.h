#pragma once
// "Scene": a scene file played on the demo clock and drawn as a renderable modifier. Its
// outputs hand the scene's mesh instances, cameras, lights, material manager and the scene
// itself to the part modifiers.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/AbstractRenderableModifier.h"
#include "engine/scene/ISceneSource.h"

#include <cstdint>
#include <memory>

namespace quarn {
class Scene;
}
namespace Tolvark::DemoSys {
class IController;
}
namespace Tolvark::DemoSys {
class IController;
}
class CResourceManagerModifierData;

class CSceneModifier : public quarn::AbstractRenderableModifier<CSceneModifier>,
                       public Tolvark::DemoSys::CTQAnimatable,
                       public quarn::ISceneSource {
public:
    static constexpr const char* kTypeName = "Scene";
    static constexpr const char* kFileFilter = "Quarn Scene Files (*.qrn)|*.qrn";
    static constexpr const char* kNoScene = "Please load a scene!";

    explicit CSceneModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CSceneModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    quarn::IEffect* GetEffect() override { return nullptr; }
    void SetOutputTarget(quarn::RenderTarget* target) override;
    // Writes "Please load a scene!" to the error log, once, while nothing is loaded.
    bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) override;

    const quarn::Scene* GetSceneData() const override { return m_pScene.get(); }
    quarn::Scene* GetScene() const { return m_pScene.get(); }

    // The scene time in milliseconds for the demo time, as the next frame would use it;
    // advances the integration and clears a pending jump.
    int SceneTimeAt(int timeMs);
    // The length of the integration steps while a controller drives the speed.
    void SetStepMs(int ms) { m_iStepMs = ms > 0 ? ms : 1; }

private:
    void DeclareParams();
    void OnFileName();
    void OnCamera();
    void OnSceneSettings();
    void OnCurrentTime();
    void RebuildOutputs();
    void Integrate(Tolvark::DemoSys::IController& controller, int localMs, int startMs);
    int Wrap(std::int64_t sceneMs) const;

    std::unique_ptr<quarn::Scene> m_pScene;
    bool m_bToldNoScene = false;
    std::unique_ptr<CResourceManagerModifierData> m_pMaterials;

    Tolvark::Data::CTQFileName m_CFileName;
    Tolvark::Data::CTQUShort m_CCamera{0};
    Tolvark::Data::CTQEnum m_CAlphaSorting;
    Tolvark::Data::CTQBool m_CCulling{true};
    Tolvark::Data::CTQInt m_CSpeed{100};
    Tolvark::Data::CTQInt m_CCurrentTime{-1};
    Tolvark::Data::CTQBool m_CLoop{false};

    // The scene time in hundredths of a millisecond (time × per cent), exact for whole
    // steps, and the local time it belongs to.
    std::int64_t m_llScaledMs = 0;
    int m_iLastLocalMs = 0;
    std::int32_t m_iLastSpeed = 100;
    bool m_bJumpPending = false;
    int m_iStepMs = 10;
};

using CSceneModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CSceneModifier>;
