#include "Modifier/CPSysSparksModifier.h"

#include <algorithm>

CPSysSparksModifier::CPSysSparksModifier(Tolvark::DemoSys::IEntityFactory* factory)
    : CParticleSystemModifier(factory)
{
    auto* sparks = AddGroup("Sparks");
    Add(sparks, &m_CPerSpark, "Number of Particles per spark");
    ApplyKind();
}

const Tolvark::Data::CTQString& CPSysSparksModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

void CPSysSparksModifier::ApplyKind()
{
    // A burst larger than the pool is cut short by the pool anyway.
    GetSystem().particlesPerSpark =
        std::uint32_t(std::clamp<std::int32_t>(m_CPerSpark, 0, quarn::kMaxParticles));
}
