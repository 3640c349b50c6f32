#pragma once
// The time line: numbered slots of sequencer items, each an interval [start, end) that
// plays one complex. Every frame each slot's active item updates its complex; higher slots
// draw over lower ones.
#include "Data/CTQArray.h"
#include "Time/CTQGenInterval.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Tolvark::Time {
class ITQTimeSource;
} // namespace Tolvark::Time

namespace Tolvark::DemoSys {

class CTQComplex;

class CTQTimeLine : public Time::CTQGenInterval<int> {
public:
    struct Slot {
        struct _sEntry {
            CTQComplex* complex = nullptr; // not owned
            Time::CTQGenInterval<int> interval;
        };
        Data::CTQArray<_sEntry> entries; // sorted by start
        unsigned cursor = 0;             // the entry found last

        // The entry playing at t, or null. Constant time while t advances steadily; a jump
        // backwards scans again from the first entry.
        _sEntry* FindActive(int t);
        // Rebuilt after every change of the entries, from the first changed one on.
        void Reindex(unsigned from = 0);

    private:
        std::vector<int> m_maxEnd; // the latest end among entries 0..i
    };
    using Entry = Slot::_sEntry;

    // 0 to 10000 ms; a running music clock is reset.
    CTQTimeLine();

    // Empties every slot (the slot count stays); then as the constructor.
    void Clear();
    void SetSlotCount(unsigned count);
    unsigned GetSlotCount() const { return m_slots.Size(); }
    const Slot& GetSlot(unsigned slot) const { return m_slots[slot]; }

    // Inserts before the first item of the slot that does not start earlier. Slot and item
    // indices are checked: a bad one throws "Index out of bounds" and changes nothing.
    void AddItem(unsigned slot, CTQComplex* complex, const Time::CTQGenInterval<int>& interval);
    void EraseItem(unsigned slot, unsigned index);
    void MoveItem(unsigned slot, unsigned index, unsigned newSlot, const Time::CTQGenInterval<int>& interval);
    // Items playing old now play replacement.
    void ReplaceComplex(CTQComplex* old, CTQComplex* replacement);
    // Removes every item playing complex, or one of complexes.
    void RemoveComplex(CTQComplex* complex);
    void RemoveComplexes(const std::unordered_set<const CTQComplex*>& complexes);

    // Updates the active item's complex of every slot in slot order.
    void Update(const int* timeMs, bool modifiersOnly);

private:
    void ResetInterval();
    void CheckSlot(unsigned slot) const;

    void CountUses();

    Data::CTQArray<Slot> m_slots;
    // How many items play each complex: most complexes of a large demo play in none, and
    // the changes made to them need not look at any item.
    std::unordered_map<const CTQComplex*, unsigned> m_uses;
    Time::ITQTimeSource* m_pMusicPlayer = nullptr;
};

} // namespace Tolvark::DemoSys
