/*
 * Adds the rain and splash parameters to the common particle ones. ApplyKind copies them into the
 * rain system and passes size, blending and textures on to the splash system that the rain owns or
 * refers to. The texture names last applied are remembered, so that other changes do not set the
 * textures again.
 */
#include "Modifier/CPSysRainModifier.h"

#include "engine/material/Material.h"

CPSysRainModifier::CPSysRainModifier(Tolvark::DemoSys::IEntityFactory* factory)
    : CParticleSystemModifier(factory)
{
    m_CSplashMap.SetRange(quarn::kParticleImageFilter);
    m_CSplashAlpha.SetRange(quarn::kParticleImageFilter);
    auto* rain = AddGroup("Rain Parameters");
    Add(rain, &m_CWidthStart, "Width at startpoint of rain drop");
    Add(rain, &m_CWidthEnd, "Width at endpoint of rain drop");
    Add(rain, &m_CSpeed, "Emission speed");
    Add(rain, &m_CTrail, "Length of trail");
    Add(rain, &m_CRadiusFrom, "Emission Radius [from]");
    Add(rain, &m_CRadiusTo, "Emission Radius [to]");
    Add(rain, &m_CSplash, "Enable Splash");
    Add(rain, &m_CEmissionHeight, "Height of emission plane");
    Add(rain, &m_CGroundHeight, "Height of ground plane");
    auto* splash = AddGroup("Splash");
    Add(splash, &m_CSplashMap, "Splash map");
    Add(splash, &m_CSplashAlpha, "Splash Alphamap");
    Add(splash, &m_CSplashStart, "Starting splash size");
    Add(splash, &m_CSplashEnd, "Ending splash size");
    // Called last, when the parameters are declared, so that the system starts with this class's
    // default values.
    ApplyKind();
}

const Tolvark::Data::CTQString& CPSysRainModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

void CPSysRainModifier::ApplyKind()
{
    quarn::PSysRain& rain = GetSystem();
    rain.widthStart = m_CWidthStart, rain.widthEnd = m_CWidthEnd;
    rain.speed = m_CSpeed;
    rain.trailLength = m_CTrail;
    rain.radiusFrom = m_CRadiusFrom, rain.radiusTo = m_CRadiusTo;
    rain.splashEnabled = m_CSplash;
    rain.emissionHeight = m_CEmissionHeight, rain.groundHeight = m_CGroundHeight;
    rain.ConfigureSplashes(m_CSplashStart, m_CSplashEnd);
    const quarn::Material* material = rain.GetMaterial();
    // The splashes blend like the drops: the modes are copied from the rain's material on each
    // run, so the material must exist by then.
    rain.GetSplashes().SetBlending(material->GetSrcBlend(), material->GetDestBlend(), material->GetBlendOp());
    const Tolvark::Data::CTQString map = m_CSplashMap, alpha = m_CSplashAlpha;
    // A change to either name sets both textures again; a change to the speed alone, for instance,
    // leaves them untouched.
    if (!(map == m_CAppliedMap) || !(alpha == m_CAppliedAlpha)) {
        // Recorded before the textures are set, so if that call throws, the same names are not
        // tried again on the next run.
        m_CAppliedMap = map, m_CAppliedAlpha = alpha;
        rain.GetSplashes().SetTextures(map, alpha);
    }
}
