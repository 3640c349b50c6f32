#pragma once
// "Effects\Per-Mesh-Motionblur": trails behind the moving meshes of a scene. Connected to a
// scene, it runs after the scene's passes and draws each mesh that moved once more for each
// of the last "# Frames" moments, "Spacing" frames (of 1/60 s) apart, fading by "Trail-Alpha"
// per step, oldest first. Meshes that stand still get no trail.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/scene/IScenePostEffect.h"

class MotionBlur : public Tolvark::DemoSys::CTQModifier<MotionBlur>,
                   public Tolvark::DemoSys::CTQAnimatable,
                   public quarn::IScenePostEffect {
public:
    static constexpr const char* kTypeName = "Effects\\Per-Mesh-Motionblur";
    // More ghosts than this are not drawn: each one costs a pass over the moving meshes.
    static constexpr int kMaxFrames = 32;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit MotionBlur(Tolvark::DemoSys::IEntityFactory* factory);
    ~MotionBlur() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int*) override { return true; }
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    void ApplyToScene(quarn::Scene& scene, float seconds) override;
    void OnSceneDestroyed(quarn::Scene& scene) override;

    quarn::Scene* GetScene() const { return m_pScene; }
    // The ghosts drawn for a frame: their count and the opacity of the k-th (1 = newest).
    int GhostCount() const;
    float GhostOpacity(int k) const;
    float GhostSeconds(float seconds, int k) const;

private:
    quarn::Scene* m_pScene = nullptr;
    Tolvark::Data::CTQFloat m_CSpacing{1.0f};
    Tolvark::Data::CTQInt m_CFrames{4};
    Tolvark::Data::CTQFloat m_CTrailAlpha{0.5f};
};

using MotionBlurFactory = Tolvark::DemoSys::CTQEntitityFactory<MotionBlur>;
