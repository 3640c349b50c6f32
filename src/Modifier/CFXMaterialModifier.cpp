/*
 * Offers one file parameter that has no change handler, so editing it leaves the hosted material
 * alone; input and output handling comes from the base template.
 */
#include "Modifier/CFXMaterialModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"

using namespace Tolvark::DemoSys;

CFXMaterialModifier::CFXMaterialModifier(IEntityFactory* factory) : CFXMatHostingModifierStub(factory)
{
    m_CFileName.SetRange(kEffectFilter);
    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CFileName, "[NOT USED!]"));
}

const Tolvark::Data::CTQString& CFXMaterialModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}
