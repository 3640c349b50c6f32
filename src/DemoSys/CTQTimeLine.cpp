/*
 * Keeps each slot's items sorted by start time and, on every Update, lets each slot's active item
 * update its complex. A per-slot cursor remembers where the last search ended, and a running
 * maximum of end times lets searches inside gaps stop early. Every edit must therefore call
 * Reindex from the first changed entry, and keep the use counts in m_uses equal to the number of
 * items per complex.
 */
#include "DemoSys/CTQTimeLine.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQComplex.h"
#include "Time/TQMusicClock.h"

#include <algorithm>

namespace Tolvark::DemoSys {

using Data::Exceptions::CTQException;

void CTQTimeLine::Slot::Reindex(unsigned from)
{
    m_maxEnd.resize(entries.Size());
    // Entries before from are unchanged, so their maxima still hold and the last one seeds the
    // rest. Ends 100, 30, 160 give 100, 100, 160; a change at index 2 starts from 100.
    int latest = from == 0 || from > entries.Size() ? 0 : m_maxEnd[from - 1];
    if (from > entries.Size()) from = 0;
    for (unsigned i = from; i < entries.Size(); ++i) {
        // The first entry takes its own end, not a maximum with 0, so negative ends stay correct.
        latest = i == 0 ? entries[i].interval.end : std::max(latest, entries[i].interval.end);
        m_maxEnd[i] = latest;
    }
    if (cursor >= entries.Size()) cursor = 0;
}

CTQTimeLine::Entry* CTQTimeLine::Slot::FindActive(int t)
{
    const unsigned count = entries.Size();
    if (count == 0) return nullptr;
    if (cursor >= count) cursor = 0;
    // With items [0,100) and [200,300), t = 150 steps the cursor to the second item and returns
    // null; t = 160 then gets null from the gap test without a scan. A jump back to 50 fails that
    // test, since 100 > 50, and rescans from the first item. The rewind happens at most once, as
    // the forward steps return before passing t.
    while (cursor < count) {
        Entry& e = entries[cursor];
        if (t < e.interval.start && cursor != 0) {
            // Inside the gap just before the cursor, a scan from the first entry would end
            // here with nothing found: answer that at once.
            const Entry& before = entries[cursor - 1];
            // The running maximum is needed because a long earlier item may outlast its neighbour.
            // With [0,500), [100,200), [600,700) and the cursor on the last, t = 300 lies past 200
            // but not past 500, so the scan restarts and finds the first item.
            if (before.interval.start <= t && m_maxEnd[cursor - 1] <= t) return nullptr;
            cursor = 0;
            continue;
        }
        if (e.interval.start <= t && t < e.interval.end) return &e;
        if (cursor + 1 < count) {
            ++cursor;
            // The cursor stays on the upcoming item, which makes the next frames in this gap
            // quick.
            if (t < entries[cursor].interval.start) return nullptr;
            continue;
        }
        return nullptr;
    }
    return nullptr;
}

CTQTimeLine::CTQTimeLine()
{
    ResetInterval();
}

void CTQTimeLine::ResetInterval()
{
    start = 0;
    end = 10000;
    length = 10000;
    m_pMusicPlayer = Time::TQGetMusicClock();
    if (m_pMusicPlayer && m_pMusicPlayer->GetState() == 0) m_pMusicPlayer->Reset();
}

void CTQTimeLine::Clear()
{
    const unsigned count = m_slots.Size();
    m_slots.Clear();
    m_slots.Resize(count);
    m_uses.clear();
    ResetInterval();
}

void CTQTimeLine::SetSlotCount(unsigned count)
{
    if (count == m_slots.Size()) return;
    const bool dropsItems = count < m_slots.Size();
    m_slots.Resize(count);
    // Growing adds empty slots and leaves the counts right; shrinking may drop items, so they are
    // counted anew.
    if (dropsItems) CountUses();
}

void CTQTimeLine::CountUses()
{
    m_uses.clear();
    for (const Slot& slot : m_slots)
        for (const Entry& e : slot.entries)
            ++m_uses[e.complex];
}

void CTQTimeLine::CheckSlot(unsigned slot) const
{
    if (slot >= m_slots.Size()) throw CTQException("Index out of bounds");
}

void CTQTimeLine::AddItem(unsigned slot, CTQComplex* complex, const Time::CTQGenInterval<int>& interval)
{
    CheckSlot(slot);
    auto& entries = m_slots[slot].entries.Items();
    // The entries are sorted by start: the first one that does not start earlier.
    auto at = std::lower_bound(entries.begin(), entries.end(), interval.start,
                               [](const Entry& e, int start) { return e.interval.start < start; });
    // Taken before the insert, which invalidates the iterator.
    const auto index = static_cast<unsigned>(at - entries.begin());
    entries.insert(at, Entry{complex, interval});
    ++m_uses[complex];
    m_slots[slot].Reindex(index);
}

void CTQTimeLine::EraseItem(unsigned slot, unsigned index)
{
    CheckSlot(slot);
    if (index >= m_slots[slot].entries.Size()) throw CTQException("Index out of bounds");
    // A count that reaches 0 is erased, since ReplaceComplex and RemoveComplexes take a key's
    // presence to mean that items exist.
    if (auto it = m_uses.find(m_slots[slot].entries[index].complex); it != m_uses.end() && --it->second == 0)
        m_uses.erase(it);
    m_slots[slot].entries.RemoveAt(index);
    m_slots[slot].Reindex(index);
}

void CTQTimeLine::MoveItem(unsigned slot, unsigned index, unsigned newSlot,
                           const Time::CTQGenInterval<int>& interval)
{
    CheckSlot(slot);
    // Both slots and the index are checked before anything is erased, so a bad target cannot lose
    // the item.
    CheckSlot(newSlot);
    if (index >= m_slots[slot].entries.Size()) throw CTQException("Index out of bounds");
    CTQComplex* complex = m_slots[slot].entries[index].complex;
    EraseItem(slot, index);
    AddItem(newSlot, complex, interval);
}

void CTQTimeLine::ReplaceComplex(CTQComplex* old, CTQComplex* replacement)
{
    // Equal pointers must stop here: the code below would double the count and then erase it.
    if (old == replacement || !m_uses.contains(old)) return;
    for (Slot& slot : m_slots)
        for (Entry& e : slot.entries)
            if (e.complex == old) e.complex = replacement;
    // The replacement may already play in items of its own: counts of 2 and 3 become 5. Intervals
    // stay as they are, so no Reindex is needed.
    m_uses[replacement] += m_uses[old];
    m_uses.erase(old);
}

void CTQTimeLine::RemoveComplex(CTQComplex* complex)
{
    RemoveComplexes({complex});
}

void CTQTimeLine::RemoveComplexes(const std::unordered_set<const CTQComplex*>& complexes)
{
    bool any = false;
    // Erasing the counts also tells whether any item is affected; if none is, the slots are not
    // scanned.
    for (const CTQComplex* complex : complexes)
        if (m_uses.erase(complex) > 0) any = true;
    if (!any) return;
    for (Slot& slot : m_slots) {
        auto& entries = slot.entries.Items();
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return complexes.contains(e.complex); }),
                      entries.end());
        slot.Reindex();
    }
}

void CTQTimeLine::Update(const int* timeMs, bool modifiersOnly)
{
    for (Slot& slot : m_slots)
        if (Entry* e = slot.FindActive(*timeMs)) e->complex->Update(timeMs, &e->interval, modifiersOnly);
}

} // namespace Tolvark::DemoSys
