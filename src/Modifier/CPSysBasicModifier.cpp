/*
 * Adds the parameters of the basic particle system to those of the common base, and ApplyKind
 * copies them all into the system.
 */
#include "Modifier/CPSysBasicModifier.h"

CPSysBasicModifier::CPSysBasicModifier(Tolvark::DemoSys::IEntityFactory* factory)
    : CParticleSystemModifier(factory)
{
    auto* more = AddGroup("More");
    Add(more, &m_CGravity, "Gravity");
    Add(more, &m_CRenderPosition, "Render Position");
    Add(more, &m_CSpawnSpeed, "Spawn Direction");
    Add(more, &m_CDirX, "Spawn Dir x");
    Add(more, &m_CDirY, "Spawn Dir y");
    Add(more, &m_CDirZ, "Spawn Dir z");
    Add(more, &m_CRandX, "Rand x");
    Add(more, &m_CRandY, "Rand y");
    Add(more, &m_CRandZ, "Rand z");
    // Hands the default values to the system. The base constructor could not reach this override,
    // since the fields here did not exist yet.
    ApplyKind();
}

const Tolvark::Data::CTQString& CPSysBasicModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

void CPSysBasicModifier::ApplyKind()
{
    quarn::PSysBasic& system = GetSystem();
    system.settings.gravity = m_CGravity;
    // Exactly zero switches gravity off; a negative value keeps it on.
    system.settings.gravityOn = m_CGravity != 0.0f;
    system.renderPosition = m_CRenderPosition;
    system.spawnSpeed = m_CSpawnSpeed;
    // The direction box is centred on the spawn direction, with the random values as half its
    // width. With y at 2 and its random value at 0.5 it runs from 1.5 to 2.5.
    system.settings.directionMin = {m_CDirX - m_CRandX, m_CDirY - m_CRandY, m_CDirZ - m_CRandZ};
    system.settings.directionMax = {m_CDirX + m_CRandX, m_CDirY + m_CRandY, m_CDirZ + m_CRandZ};
}
