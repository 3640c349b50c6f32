/*
 * Turns the single resource manager on the input into a list of outputs, one for each material,
 * and takes the list away on disconnection.
 */
#include "Modifier/CMaterialManagerModifier.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/fx/FXMaterial.h"
#include "engine/material/Material.h"
#include "engine/resources/CResourceManagerModifierData.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CMaterialManagerModifier::CMaterialManagerModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<CResourceManagerModifierData>();
}

const Data::CTQString& CMaterialManagerModifier::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CMaterialManagerModifier::SetInput(unsigned slot, IModifierData* data)
{
    auto* input = slot == 0 ? dynamic_cast<CResourceManagerModifierData*>(data) : nullptr;
    quarn::RessourceManager<quarn::Material>* manager = input ? input->Get<quarn::Material>() : nullptr;
    // The check comes before the base stores the input, so a refusal leaves no half-made
    // connection. Data that is no resource manager at all gives a null input and goes on to the
    // base without a throw.
    if (input && !manager) throw Data::Exceptions::CTQException(kNotMaterials);
    CTQModifier::SetInput(slot, data);
    if (!manager) return;
    // Effect materials go out as effect materials, so that effect-material parts take them.
    manager->ForEach([this](quarn::Material& material) {
        if (auto* effect = dynamic_cast<quarn::fx::FXMaterial*>(&material))
            DeclareOutput(static_cast<CTQModifierData<quarn::fx::FXMaterial>*>(effect));
        else
            DeclareOutput(&material);
    });
}

void CMaterialManagerModifier::ClearInput(unsigned slot)
{
    if (slot == 0) {
        // Materials this modifier named as their owner forget it: they outlive the connection.
        for (unsigned i = 0; i < m_outputs.Size(); ++i)
            if (m_outputs[i] && m_outputs[i]->m_pCOwner == this) m_outputs[i]->m_pCOwner = nullptr;
        // Emptied only after the loop, which still needs the pointers; a later connection then
        // starts a fresh list instead of adding to the old one.
        m_outputs.Clear();
    }
    CTQModifier::ClearInput(slot);
}
