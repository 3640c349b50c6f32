/*
 * Keeps one force struct in step with a group of editable parameters and offers it as the
 * modifier's output. The constructor fills the type list and hooks each parameter to the same
 * handler, which copies all the values into the struct, so no work is left for the per-frame
 * update.
 */
#include "Modifier/ForceModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"

using namespace Tolvark::DemoSys;

ForceModifier::ForceModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareOutput(&m_force);
    m_CType.AddEntry(quarn::Force::ATTRACT, "Attract");
    m_CType.AddEntry(quarn::Force::REPEL, "Repel");
    m_CType.AddEntry(quarn::Force::GRAVITY, "Gravity");
    m_CType.SetKey(quarn::Force::ATTRACT);
    auto* general = new CTQGizmo("General (Position is direction in case of gravity!)");
    AddParam(general);
    auto param = [this, general](Tolvark::Data::IObject* value, const char* name) {
        general->Add(new CTQParam(value, name, TQOnChange(this, &ForceModifier::OnChange)));
    };
    param(&m_CName, "Name");
    param(&m_CEnabled, "Enabled");
    param(&m_CX, "X-Pos");
    param(&m_CY, "Y-Pos");
    param(&m_CZ, "Z-Pos");
    param(&m_CStrength, "Strength (radius)");
    param(&m_CType, "Type");
    // Copies the defaults (enabled, origin, strength 1, Attract) into the force, so it matches the
    // parameters before the first edit.
    OnChange();
}

const Tolvark::Data::CTQString& ForceModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

void ForceModifier::OnChange()
{
    m_force.enabled = m_CEnabled;
    m_force.position = {m_CX, m_CY, m_CZ};
    m_force.strength = m_CStrength;
    m_force.type = m_CType.GetKey();
}
