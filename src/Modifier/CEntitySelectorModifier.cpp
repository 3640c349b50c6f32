/*
 * Plays another entity of the demo from inside this one's own update. The entry source rebuilds
 * the list on request, and a change of key, or an update in editor mode, turns the key into the
 * entity pointer that Update then plays.
 */
#include "Modifier/CEntitySelectorModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/IDemoHost.h"
#include "Modifier/TQEntityByNumber.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CEntitySelectorModifier::CEntitySelectorModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    m_CModifiers.SetEntrySource(&CEntitySelectorModifier::ListEntities, this);
    auto* group = new CTQGizmo("Parameters");
    AddParam(group);
    group->Add(
        new CTQParam(&m_CModifiers, "Modifiers", TQOnChange(this, &CEntitySelectorModifier::OnSelect)));
}

const Data::CTQString& CEntitySelectorModifier::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CEntitySelectorModifier::ListEntities(Data::CTQEnum& target, void* self)
{
    auto* selector = static_cast<CEntitySelectorModifier*>(self);
    // The key is read before the entries are cleared and set again afterwards, so rebuilding the
    // list keeps the selection.
    const int key = target.GetKey();
    target.ClearEntries();
    const std::vector<IEntity*> entities = TQListEntities(selector->m_pOwner);
    for (std::size_t n = 0; n < entities.size(); ++n)
        target.AddEntry(static_cast<int>(n + 1), entities[n]->GetName().c_str());
    target.SetKey(key);
}

void CEntitySelectorModifier::OnSelect()
{
    // Keys start at 1 and entity numbers at 0: key 3 selects number 2, the third entity listed.
    m_pSelected = TQGetEntityByNumber(m_pOwner, m_CModifiers.GetKey() - 1);
}

bool CEntitySelectorModifier::Update(const int* timeMs)
{
    if (m_bPlaying) return true;
    if (m_pOwner && m_pOwner->IsEditorMode() && m_CModifiers.GetKey() >= 0) OnSelect();
    // An entity deleted since it was selected is not played.
    else if (m_pSelected && !TQIsEntityOfDemo(m_pOwner, m_pSelected))
        m_pSelected = nullptr;
    if (!m_pSelected) return true;
    if (auto* common = dynamic_cast<CTQEntity*>(m_pSelected)) common->SetActiveInterval(GetActiveInterval());
    // The destructor lowers the flag on every way out, including an exception thrown by the played
    // entity.
    struct Playing {
        bool& flag;
        explicit Playing(bool& f) : flag(f) { flag = true; }
        ~Playing() { flag = false; }
    } playing(m_bPlaying);
    m_pSelected->Update(timeMs);
    return true;
}
