#pragma once
// "PSys\Particle System Manager": draws the particle systems connected to its slots. They
// are filed in the "Particles" group of its render queue when connected and drawn there each
// frame, with the manager's own camera "ParticleSystemManager cam" (at "pos x/y/z", looking
// at the origin) when "Enable dummy camera" is set, or with the view and projection the core
// already holds (a scene drawn before) when it is not.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/AbstractRenderableModifier.h"
#include "engine/particles/IParticleSystem.h"

#include <memory>

namespace quarn {
class Camera;
class RenderQueue;
} // namespace quarn

class CParticleSystemManagerModifier
    : public quarn::AbstractRenderableModifier<CParticleSystemManagerModifier>,
      public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "PSys\\Particle System Manager";
    static constexpr const char* kCameraName = "ParticleSystemManager cam";
    static constexpr unsigned kSystemSlots = 8;

    explicit CParticleSystemManagerModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CParticleSystemManagerModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool IsAnimatable() override { return true; }
    quarn::IEffect* GetEffect() override { return nullptr; }
    bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    quarn::Camera& GetCamera() const { return *m_pCamera; }
    quarn::RenderQueue& GetQueue() const { return *m_pQueue; }

private:
    void OnCamera();
    void MakeOutputCurrent();

    std::unique_ptr<quarn::Camera> m_pCamera;
    std::unique_ptr<quarn::RenderQueue> m_pQueue;
    Tolvark::Data::CTQString m_CName;
    Tolvark::Data::CTQBool m_CDummyCamera{true};
    Tolvark::Data::CTQFloat m_CX{0.0f}, m_CY{0.0f}, m_CZ{-10.0f};
};

using CParticleSystemManagerModifierFactory =
    Tolvark::DemoSys::CTQEntitityFactory<CParticleSystemManagerModifier>;
