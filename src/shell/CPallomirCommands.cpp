/*
 * Carries out editor and script commands that work on the argument stack, the clock and the demo
 * as a whole. OnPush puts a message's text on m_CArgs, and the later handlers take it off again
 * through PopArg, last pushed first, so a command's arguments must be pushed before the command
 * itself comes. HasArgs and Answer are the shared helpers for checking the count and for writing a
 * reply.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "protocol/CTQMessage.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::Time::ITQTimeSource;

CTQString CPallomir::PopArg()
{
    // Copied before the Pop, as the entry is gone from the stack afterwards.
    CTQString top = m_CArgs.Top();
    m_CArgs.Pop();
    return top;
}

bool CPallomir::HasArgs(unsigned count, const char* text)
{
    // A failed check removes nothing from the stack.
    if (m_CArgs.Size() >= count) return true;
    ReportError(text);
    return false;
}

void CPallomir::Answer(CTQMessage& msg, const CTQString& text)
{
    // Cleared ahead of the output check, so the flag is off even when there is nowhere to write.
    m_bSendReply = false;
    if (!m_pReplyOutput) return;
    msg.SetText(text);
    msg.WriteTo(m_pReplyOutput);
}

void CPallomir::OnQuit(CTQMessage&)
{
    // Nothing is torn down here; InitDisplay and RunWithDisplay test the flag before they go on.
    m_bRunning = false;
}

void CPallomir::OnMsg(CTQMessage&)
{
    const CTQString text = PopArg();
    try {
        m_CMsgBox.Show("", CTQString::Format("The message just sent was: '%s'", text).c_str());
    } catch (const CTQException& e) {
        m_CMsgBox.Show("", CTQString::Format("msg failed: %s", e.GetMessage()).c_str());
    }
}

void CPallomir::OnPush(CTQMessage& msg)
{
    m_CArgs.Push(msg.GetText());
}

// The display arrives with the engine; until then there is nothing to start.
void CPallomir::OnInitEngine(CTQMessage&)
{
    // An engine made by the start-up stays as it is.
    InitEngine();
}

void CPallomir::OnPlay(CTQMessage&)
{
    // A run set up for recording does not let this command start the clock.
    if (m_bVideo) return;
    if (m_CTimer.GetState() != ITQTimeSource::RUNNING) m_CTimer.Start();
}

void CPallomir::OnPause(CTQMessage&)
{
    if (m_CTimer.GetState() == ITQTimeSource::RUNNING) m_CTimer.Stop();
}

void CPallomir::OnSetTime(CTQMessage&)
{
    // Text that does not begin with a number gives 0, and "12x" gives 12.
    const std::int32_t t = std::atoi(PopArg().c_str());
    // A clock in its reset state would not keep the time it is given.
    if (m_CTimer.GetState() == ITQTimeSource::RESET) m_CTimer.Stop();
    m_CTimer.SetTime(t);
}

void CPallomir::OnDrawFrame(CTQMessage&)
{
    // The entry is popped only after the comparisons, since word may refer to it in place.
    const CTQString& word = m_CArgs.Top();
    bool modifiersOnly = false;
    if (word == "true")
        modifiersOnly = true;
    else if (!(word == "false"))
        throw CTQException("Conversion fault converting to bool!");
    m_CArgs.Pop();
    if (m_bLoading) return;
    if (HasEngine()) {
        DrawFrame(modifiersOnly);
        return;
    }
    // Without a display the frame is the update of the time line alone.
    std::unique_lock<std::recursive_mutex> frame(m_frameLock, std::defer_lock);
    // Outside editor mode the lock stays open, and its destructor then has nothing to release.
    if (m_bEditorMode) frame.lock();
    std::int32_t now = 0;
    m_CTimer.GetTime(now);
    m_CDemo.Update(now, modifiersOnly);
}

void CPallomir::OnSetCurDir(CTQMessage&)
{
    const CTQString dir = PopArg();
    // The directory belongs to the whole process, so relative file names used later resolve
    // against it.
    if (::chdir(dir.c_str()) != 0)
        ReportError(
            CTQString::Format("Error changing the current directory to '%s': %s", dir, std::strerror(errno)));
}

void CPallomir::OnSetDemoLength(CTQMessage&)
{
    m_CDemo.SetDemoLength(std::atoi(PopArg().c_str()));
}

void CPallomir::OnReset(CTQMessage&)
{
    // Cleared before the reset, so that the selection cannot point to an entity that the reset
    // drops.
    m_pSelectedEntity = nullptr;
    m_pSelectedParams = nullptr;
    m_CDemo.Reset();
    Tolvark::DemoSys::CTQStreamDispatcher::Instance().Close();
}
