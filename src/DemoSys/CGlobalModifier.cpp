/*
 * Publishes two settings as parameters whose change handlers pass the new value to the demo, the
 * stream dispatcher and the editor mode through m_pOwner.
 */
#include "DemoSys/CGlobalModifier.h"

#include "DemoSys/CTQDemo.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "DemoSys/IDemoHost.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CGlobalModifier::CGlobalModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    // AddParam appends, so this order fixes the index of each parameter.
    AddParam(new CTQParam(&m_CCurTimeLine, "curtl", TQOnChange(this, &CGlobalModifier::OnCurrentTimeLine)));
    AddParam(new CTQParam(&m_CDumpFiles, "dumpfiles", TQOnChange(this, &CGlobalModifier::OnDumpFiles)));
}

const Data::CTQString& CGlobalModifier::GetTypeName() const
{
    // Static because the method returns a reference, which must outlive the call.
    static const Data::CTQString type(kTypeName);
    return type;
}

void CGlobalModifier::OnCurrentTimeLine()
{
    // Taken as unsigned, a negative index is out of range too.
    if (m_pOwner) m_pOwner->GetDemo().SetCurrentTimeLine(static_cast<unsigned>(m_CCurTimeLine.Get()));
}

void CGlobalModifier::OnDumpFiles()
{
    if (!m_pOwner) return;
    // Without a dispatcher the file listing is skipped, but the editor mode still follows the
    // value.
    if (CTQStreamDispatcher* dispatcher = m_pOwner->GetStreamDispatcher())
        dispatcher->SetFileListing(m_CDumpFiles.Get());
    m_pOwner->SetEditorMode(m_CDumpFiles.Get());
}
