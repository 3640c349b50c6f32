/*
 * Turns an input level into an output level on each update, using two parameters bound to the
 * object's own fields.
 */
#include "CExampleSignalModifier.h"

using Tolvark::Data::CTQString;

const CTQString& Example::CSignalData::GetDescription()
{
    static const CTQString description("Example signal");
    return description;
}

CExampleSignalModifier::CExampleSignalModifier(Tolvark::DemoSys::IEntityFactory* factory)
    : CTQModifier(factory)
{
    m_CGain.Set(1.0f);
    m_CEnabled.Set(true);
    AddParam(new Tolvark::DemoSys::CTQParam(&m_CGain, "Gain"));
    AddParam(new Tolvark::DemoSys::CTQParam(&m_CEnabled, "Enabled"));
    DeclareInput<Example::Signal>();
    DeclareOutput(&m_COutput);
}

bool CExampleSignalModifier::Update(const int*)
{
    const auto* input = dynamic_cast<Example::CSignalData*>(GetInput(0));
    // Without an input of this class the level counts as 1, so the output equals the gain.
    const float level = input ? input->m_fLevel : 1.0f;
    // Disabling outputs 0; it doesn't pass the input through.
    m_COutput.m_fLevel = m_CEnabled.Get() ? level * m_CGain.Get() : 0.0f;
    return true;
}

const CTQString& CExampleSignalModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}
