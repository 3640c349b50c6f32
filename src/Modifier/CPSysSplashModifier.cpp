/*
 * Registers the splash parameters in a group of their own and copies them together into the engine
 * system.
 */
#include "Modifier/CPSysSplashModifier.h"

CPSysSplashModifier::CPSysSplashModifier(Tolvark::DemoSys::IEntityFactory* factory)
    : CParticleSystemModifier(factory)
{
    auto* splash = AddGroup("Splash");
    Add(splash, &m_CEndSize, "Ending splash size");
    Add(splash, &m_CFadeScaleOut, "Enable fading/scaling out");
    Add(splash, &m_CRadius, "Emission Radius");
    Add(splash, &m_CHeight, "Height of emission plane");
    // The base constructor cannot reach this class's override, so the defaults are pushed here
    // once the base is complete.
    ApplyKind();
}

const Tolvark::Data::CTQString& CPSysSplashModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

void CPSysSplashModifier::ApplyKind()
{
    quarn::PSysSplash& system = GetSystem();
    system.endSize = m_CEndSize;
    system.fadeScaleOut = m_CFadeScaleOut;
    system.emissionRadius = m_CRadius;
    system.planeHeight = m_CHeight;
}
