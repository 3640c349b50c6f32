#pragma once
// "Entity Selector": plays one other entity of the demo in its own place. Whenever the
// selector is updated it updates the entity chosen in "Modifiers", with the same time and
// the selector's own active interval. The choices are all entities of all complexes, named
// as they are at the moment the list is asked for. It has no slots.
#include "Data/CTQEnum.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"

class CEntitySelectorModifier : public Tolvark::DemoSys::CTQModifier<CEntitySelectorModifier>,
                                public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Entity Selector";

    explicit CEntitySelectorModifier(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    // The entity played, or null.
    Tolvark::DemoSys::IEntity* GetSelected() const { return m_pSelected; }

private:
    // The entry source of "Modifiers": entity n under key n + 1, the current key kept.
    static void ListEntities(Tolvark::Data::CTQEnum& target, void* self);
    // The change notification of "Modifiers": selects the entity numbered key - 1.
    void OnSelect();

    Tolvark::Data::CTQEnum m_CModifiers{false};
    Tolvark::DemoSys::IEntity* m_pSelected = nullptr;
    // Set while the selected entity plays, so that a selection leading back to this selector
    // ends there instead of recursing without end.
    bool m_bPlaying = false;
};
