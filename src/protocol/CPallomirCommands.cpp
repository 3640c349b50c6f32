/*
 * Handlers for the simplest commands: stopping the player, pushing an argument, showing one, and
 * refusing a command. OnPush leaves text on the argument stack for a later command such as OnMsg.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "protocol/CTQMessage.h"

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;

void CPallomir::OnQuit(CTQMessage&)
{
    m_bRunning = false;
}

void CPallomir::OnMsg(CTQMessage&)
{
    const CTQString text = m_CArgs.Top();
    // Popped before the box is shown, so a failing box still consumes the argument.
    m_CArgs.Pop();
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

void CPallomir::OnNotAvailable(CTQMessage& msg)
{
    throw CTQException(CTQString::Format("Command '%s' is not available yet", msg.GetText()));
}
