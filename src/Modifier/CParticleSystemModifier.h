/*
 * An edited parameter calls a handler, which copies a whole group of values into the owned engine
 * system and then calls ApplyKind, so that the concrete class can add its own. Connected forces
 * are handed to the system when a slot is filled and withdrawn when it is cleared. Construction
 * runs in two steps: the base pushes the common defaults, but ApplyKind still resolves to the
 * empty base version at that point, so a derived constructor has to call it itself after adding
 * its parameters.
 */
#pragma once
// The common part of the particle-system modifiers: the engine system they publish (as
// quarn::IParticleSystem data, for a manager to draw), the force slots whose forces act on
// it, and the parameters every kind shares. The system moves to the time in the modifier's
// own update, so a manager only draws.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/CTQParam.h"
#include "Modifier/TQBlendNames.h"
#include "engine/particles/Force.h"
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <memory>

namespace quarn {

inline constexpr const char* kParticleImageFilter = "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp";
// The most particles one system may hold: a pool is allocated whole, so a mistyped count
// must not take the machine's memory.
inline constexpr std::int32_t kMaxParticles = 1000000;
// Number of force inputs each particle system modifier declares.
inline constexpr unsigned kForceSlots = 8;

inline ParticleColor TQParticleColor(const Color& c)
{
    return {c.r, c.g, c.b, c.a};
}

} // namespace quarn

// T is the concrete modifier, passed on to CTQModifier; S is the engine system. S must be
// constructible from a particle count, convert to IParticleSystem and offer the settings and
// setters used below.
template <class T, class S>
class CParticleSystemModifier : public Tolvark::DemoSys::CTQModifier<T>,
                                public Tolvark::DemoSys::CTQAnimatable {
public:
    using System = S;

    // The 1000 must equal the default of m_CCount: OnCount does not run during construction, so a
    // different number here would stay in force until the count is edited.
    explicit CParticleSystemModifier(Tolvark::DemoSys::IEntityFactory* factory)
        : Tolvark::DemoSys::CTQModifier<T>(factory), m_pSystem(std::make_unique<S>(1000))
    {
        // The "template" keyword is required because the base class depends on T.
        for (unsigned k = 0; k < quarn::kForceSlots; ++k)
            this->template DeclareInput<quarn::Force>();
        // The published pointer stays valid for the modifier's life, because later changes alter
        // this same system and never replace it.
        this->DeclareOutput(static_cast<quarn::IParticleSystem*>(m_pSystem.get()));
        m_CFileName.SetRange(quarn::kParticleImageFilter);
        m_CAlphaFileName.SetRange(quarn::kParticleImageFilter);
        // The blend lists are filled before the parameters are declared, as DeclareCommonParams
        // ends by reading their keys.
        TQFillLongBlendEnums(m_CSrcBlend, m_CDestBlend, m_CBlendOp);
        DeclareCommonParams();
    }

    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool IsAnimatable() override { return true; }

    bool Update(const int* timeMs) override
    {
        // Milliseconds become seconds, so 1500 gives 1.5. Without a time the system stays where it
        // is.
        if (timeMs) m_pSystem->Update(float(*timeMs) / 1000.0f);
        return true;
    }

    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override
    {
        // The old force is withdrawn first, otherwise it would go on acting beside its
        // replacement. The bound keeps ClearInput from being asked for a slot that does not exist.
        if (slot < this->GetInputCount()) ClearInput(slot);
        Tolvark::DemoSys::CTQModifier<T>::SetInput(slot, data);
        if (auto* force = dynamic_cast<quarn::Force*>(data)) m_pSystem->AddForce(force);
    }
    void ClearInput(unsigned slot) override
    {
        // The force is looked up through the slot, so this has to come before the base class
        // empties it.
        if (auto* force = dynamic_cast<quarn::Force*>(this->GetInput(slot))) m_pSystem->RemoveForce(force);
        Tolvark::DemoSys::CTQModifier<T>::ClearInput(slot);
    }

    S& GetSystem() const { return *m_pSystem; }

protected:
    // A kind's own parameter group; its handler is called after every change.
    Tolvark::DemoSys::CTQGizmo* AddGroup(const char* name)
    {
        auto* group = new Tolvark::DemoSys::CTQGizmo(name);
        AddParam(group);
        return group;
    }
    // Adds a parameter that belongs to one kind. Its changes go through OnKind, and a range is
    // passed on only when one is given.
    void Add(Tolvark::DemoSys::CTQGizmo* group, Tolvark::Data::IObject* value, const char* name,
             const char* range = nullptr)
    {
        auto* handler = Tolvark::DemoSys::TQOnChange(this, &CParticleSystemModifier::OnKind);
        group->Add(range ? new Tolvark::DemoSys::CTQParam(value, name, handler, range)
                         : new Tolvark::DemoSys::CTQParam(value, name, handler));
    }
    // Writes the kind's own parameters into the system.
    virtual void ApplyKind() {}
    // Calls the virtual ApplyKind, so the handler registered here in the base reaches the derived
    // class's version.
    void OnKind() { ApplyKind(); }

    // Owned here, while the output and any connected manager refer to the same object.
    std::unique_ptr<S> m_pSystem;

private:
    // Builds the shared groups, then pushes the basic and blend defaults into the system. Each
    // parameter is bound to the handler for the part of the system it affects, so moving a colour
    // does not reload textures or reallocate the pool.
    void DeclareCommonParams()
    {
        using Self = CParticleSystemModifier;
        using Tolvark::DemoSys::CTQGizmo;
        using Tolvark::DemoSys::CTQParam;
        // Unlike Add, this takes the handler as an argument, because the common parameters do not
        // all lead to the same one.
        auto param = [this](CTQGizmo* group, Tolvark::Data::IObject* value, const char* name,
                            void (Self::*handler)(), const char* range = nullptr) {
            auto* onChange = Tolvark::DemoSys::TQOnChange(this, handler);
            group->Add(range ? new CTQParam(value, name, onChange, range)
                             : new CTQParam(value, name, onChange));
        };
        auto* textures = AddGroup("Textures");
        param(textures, &m_CFileName, "Filename", &Self::OnTextures);
        param(textures, &m_CAlphaFileName, "Alphamap(Filename)", &Self::OnTextures);

        auto* basic = AddGroup("Basic Parameters (do not work with every psys!!!)");
        param(basic, &m_CColorMin, "Color min", &Self::OnBasic);
        param(basic, &m_CColorMax, "Color max", &Self::OnBasic);
        param(basic, &m_CColorAtDeath, "Color at death", &Self::OnBasic);
        param(basic, &m_CFadeStart, "Start fading at x% of Lifetime", &Self::OnBasic, "[0.0,1.0]");
        param(basic, &m_CSize, "Particles size", &Self::OnBasic, "[0.0,30.0]");
        param(basic, &m_CLifeMin, "Life span min", &Self::OnBasic, "[0.0,1000.0]");
        param(basic, &m_CLifeMax, "Life span max", &Self::OnBasic, "[0.0,1000.0]");
        param(basic, &m_CMassMin, "Mass min", &Self::OnBasic, "[0.0,10.0]");
        param(basic, &m_CMassMax, "Mass max", &Self::OnBasic, "[0.0,10.0]");
        param(basic, &m_CEmissionRate, "Emission rate", &Self::OnBasic);
        param(basic, &m_CCount, "Number Of Particles", &Self::OnCount);
        param(basic, &m_CZTest, "Z Test enable?", &Self::OnBasic);

        auto* spawn = AddGroup("Spawn Position");
        param(spawn, &m_CPosX, "Position x", &Self::OnBasic);
        param(spawn, &m_CPosY, "Position y", &Self::OnBasic);
        param(spawn, &m_CPosZ, "Position z", &Self::OnBasic);
        param(spawn, &m_CPosRandX, "Pos Rand x", &Self::OnBasic);
        param(spawn, &m_CPosRandY, "Pos Rand y", &Self::OnBasic);
        param(spawn, &m_CPosRandZ, "Pos Rand z", &Self::OnBasic);

        auto* blending = AddGroup("Colors & Alpha Blending");
        param(blending, &m_CAlpha, "Alpha", &Self::OnBasic, "[0.0,1.0]");
        param(blending, &m_CSrcBlend, "Source blend mode", &Self::OnBlend);
        param(blending, &m_CDestBlend, "Dest blend mode", &Self::OnBlend);
        param(blending, &m_CBlendOp, "Blend operation", &Self::OnBlend);
        // Both run only after the groups exist and the members hold their defaults; from here on
        // the handlers run on changes.
        OnBasic();
        OnBlend();
    }

    // Both names are passed together, whichever of the two changed.
    void OnTextures() { m_pSystem->SetTextures(m_CFileName, m_CAlphaFileName); }
    void OnBlend()
    {
        m_pSystem->SetBlending(std::uint32_t(m_CSrcBlend.GetKey()), std::uint32_t(m_CDestBlend.GetKey()),
                               std::uint32_t(m_CBlendOp.GetKey()));
        // ApplyKind comes after the common values here and in the handlers below, so a kind may
        // overwrite what was just written.
        ApplyKind();
    }
    void OnCount()
    {
        // A count of -5 becomes 0 and 2000000 becomes 1000000. Clamping while still signed keeps a
        // negative count from turning into a huge unsigned one.
        const std::int32_t count = std::clamp<std::int32_t>(m_CCount, 0, quarn::kMaxParticles);
        // An unchanged capacity is left alone, so the pool is not set up again for nothing.
        if (std::uint32_t(count) != m_pSystem->GetCapacity()) m_pSystem->SetCapacity(std::uint32_t(count));
        ApplyKind();
    }
    // Copies every basic value, not just the edited one, so a new common setting needs a line here
    // as well as a parameter above.
    void OnBasic()
    {
        quarn::ParticleSettings& s = m_pSystem->settings;
        s.colorMin = quarn::TQParticleColor(m_CColorMin);
        s.colorMax = quarn::TQParticleColor(m_CColorMax);
        s.colorAtDeath = quarn::TQParticleColor(m_CColorAtDeath);
        s.fadeStart = m_CFadeStart;
        s.size = m_CSize;
        s.lifeMin = m_CLifeMin, s.lifeMax = m_CLifeMax;
        s.massMin = m_CMassMin, s.massMax = m_CMassMax;
        s.emissionRate = m_CEmissionRate;
        s.zTest = m_CZTest;
        // "Pos Rand" is a half-width: position 5 with a spread of 2 spans 3 to 7, and a spread of
        // 0 gives a single point.
        s.spawnMin = {m_CPosX - m_CPosRandX, m_CPosY - m_CPosRandY, m_CPosZ - m_CPosRandZ};
        s.spawnMax = {m_CPosX + m_CPosRandX, m_CPosY + m_CPosRandY, m_CPosZ + m_CPosRandZ};
        s.alpha = m_CAlpha;
        ApplyKind();
    }

    Tolvark::Data::CTQFileName m_CFileName, m_CAlphaFileName;
    quarn::Color m_CColorMin{1.0f, 1.0f, 1.0f, 1.0f}, m_CColorMax{1.0f, 1.0f, 1.0f, 1.0f};
    // Differs from the two default start colours only in its alpha, 0 instead of 1.
    quarn::Color m_CColorAtDeath{1.0f, 1.0f, 1.0f, 0.0f};
    // The fade start is a fraction, not a percentage: 0.5 means 50 of the "x%" in its label.
    Tolvark::Data::CTQFloat m_CFadeStart{0.5f}, m_CSize{4.0f};
    Tolvark::Data::CTQFloat m_CLifeMin{1.0f}, m_CLifeMax{2.0f};
    Tolvark::Data::CTQFloat m_CMassMin{1.0f}, m_CMassMax{1.0f};
    Tolvark::Data::CTQFloat m_CEmissionRate{50.0f};
    // Keep this equal to the count the constructor gives the system.
    Tolvark::Data::CTQInt m_CCount{1000};
    Tolvark::Data::CTQBool m_CZTest{true};
    Tolvark::Data::CTQFloat m_CPosX{0.0f}, m_CPosY{0.0f}, m_CPosZ{0.0f};
    Tolvark::Data::CTQFloat m_CPosRandX{0.0f}, m_CPosRandY{0.0f}, m_CPosRandZ{0.0f};
    Tolvark::Data::CTQFloat m_CAlpha{1.0f};
    // These have no initial values here; TQFillLongBlendEnums sets them up in the constructor.
    Tolvark::Data::CTQEnum m_CSrcBlend, m_CDestBlend, m_CBlendOp;
};
