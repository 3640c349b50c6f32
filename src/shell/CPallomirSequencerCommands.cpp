/*
 * Carries out the commands that edit the sequencer: setting the slot count and adding, moving or
 * erasing items. Each handler checks the number of arguments, pops them in order, tests them and
 * only then calls m_CDemo. A command refused by these tests reports an error and changes nothing
 * in the demo. Slots and items are looked up in the current time line.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQTimeLine.h"
#include "protocol/CTQMessage.h"

#include <cstdlib>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::DemoSys::CTQTimeLine;

namespace {

// More slots than this would only exhaust memory.
constexpr int kMaxSlots = 65536;

// Text after the number is ignored and text without a number counts as 0: 12x gives 12, abc gives
// 0.
int IntArg(const CTQString& text)
{
    return std::atoi(text.c_str());
}

// With 4 slots, 0 to 3 pass. The sign is tested first, so the cast never sees a negative number.
bool HasSlot(const CTQTimeLine& timeLine, int slot)
{
    return slot >= 0 && static_cast<unsigned>(slot) < timeLine.GetSlotCount();
}

// The slot must have passed HasSlot before, because GetSlot is called with it unchecked.
bool HasItem(const CTQTimeLine& timeLine, int slot, int index)
{
    return index >= 0 &&
           static_cast<unsigned>(index) < timeLine.GetSlot(static_cast<unsigned>(slot)).entries.Size();
}

} // namespace

void CPallomir::OnSetSlotCount(CTQMessage&)
{
    if (!HasArgs(1, "Error setting slot count: not enough params.")) return;
    const int count = IntArg(PopArg());
    // Both ends are allowed, 0 and 65536. A negative count has to be refused before the cast,
    // which would turn -1 into 4294967295.
    if (count < 0 || count > kMaxSlots) {
        ReportError(CTQString::Format("Error setting slot count: %d is not a valid slot count.", count));
        return;
    }
    m_CDemo.SetSlotCount(static_cast<unsigned>(count));
}

void CPallomir::OnNewSequencerItem(CTQMessage&)
{
    if (!HasArgs(4, "Error sending sequencer-item info: not enough arguments!")) return;
    // Each pop is a statement of its own, because the order in which call arguments are evaluated
    // is not fixed and values could change places.
    const int slot = IntArg(PopArg());
    const CTQString complexName = PopArg();
    const int start = IntArg(PopArg());
    const int end = IntArg(PopArg());
    // The slot is tested only for a known complex. An unknown name goes on to AddSequencerItem,
    // and a CTQException from there is reported below.
    if (m_CDemo.FindComplex(complexName) && !HasSlot(*GetCurTimeLine(), slot)) {
        ReportError(CTQString::Format("Error sending sequencer-item info: there is no slot %d!", slot));
        return;
    }
    try {
        m_CDemo.AddSequencerItem(static_cast<unsigned>(slot), complexName, start, end);
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
}

void CPallomir::OnUpdateSequencerItem(CTQMessage&)
{
    if (!HasArgs(6, "Error updating sequencer-item info: not enough arguments!")) return;
    const int slot = IntArg(PopArg());
    const int index = IntArg(PopArg());
    const int newSlot = IntArg(PopArg());
    // The fourth argument is not used, but it must be popped so that the next two pops yield start
    // and end.
    PopArg();
    const int start = IntArg(PopArg());
    const int end = IntArg(PopArg());
    const CTQTimeLine& timeLine = *GetCurTimeLine();
    if (!HasSlot(timeLine, slot) || !HasSlot(timeLine, newSlot)) {
        // Names the slot that failed, the source first: with 4 slots, a move from 2 to 9 reports
        // 9.
        ReportError(CTQString::Format("Error updating sequencer-item info: there is no slot %d!",
                                      HasSlot(timeLine, slot) ? newSlot : slot));
        return;
    }
    if (!HasItem(timeLine, slot, index)) {
        ReportError(
            CTQString::Format("Error updating sequencer-item info: slot %d has no item %d!", slot, index));
        return;
    }
    m_CDemo.MoveSequencerItem(static_cast<unsigned>(slot), static_cast<unsigned>(index),
                              static_cast<unsigned>(newSlot), start, end);
}

void CPallomir::OnEraseSequencerItem(CTQMessage&)
{
    if (!HasArgs(2, "Error erasing sequencer-item info: not enough arguments!")) return;
    const int slot = IntArg(PopArg());
    const int index = IntArg(PopArg());
    const CTQTimeLine& timeLine = *GetCurTimeLine();
    if (!HasSlot(timeLine, slot)) {
        ReportError(CTQString::Format("Error erasing sequencer-item info: there is no slot %d!", slot));
        return;
    }
    // Comes after the slot test, since HasItem reads the slot's entries.
    if (!HasItem(timeLine, slot, index)) {
        ReportError(
            CTQString::Format("Error erasing sequencer-item info: slot %d has no item %d!", slot, index));
        return;
    }
    m_CDemo.EraseSequencerItem(static_cast<unsigned>(slot), static_cast<unsigned>(index));
}
