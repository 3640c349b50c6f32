/*
 * Runs the command loop: reads a token, dispatches it by type, and sends the same message object
 * back with its text replaced by the result. Commands are looked up by name in a map whose numbers
 * index the handler array, so InitCommandTable must have filled both before Listen starts.
 * Handlers steer the reply through m_bSendReply, which the loop sets back to true after each
 * message. A seekable script also drives the loading screen and the check for a closed window,
 * while a connection can lose its client and carry on.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQEHTranslator.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "IO/CTQLog.h"
#include "IO/CTQOMultiStream.h"
#include "IO/ITQSeekableStream.h"
#include "Net/CTQIOServerSocketStream.h"
#include "protocol/CTQMessage.h"
#include "protocol/TQCommandTable.h"
#include "shell/CTQFrameTurn.h"
#include "shell/CTQRedrawBudget.h"
#include "shell/ITQLoadingScreen.h"
#include "shell/TQCrashBox.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;

namespace {

// How often a script loading on the main thread looks at its window (closing, signals).
constexpr auto kWindowPollInterval = std::chrono::milliseconds(50);

// The number of tokens a script holds: three ";" each. Leaves the stream at its start.
int CountTokens(Tolvark::IO::ITQIStream<char>& input)
{
    // A semicolon inside a token's text is counted as well, so the result is an estimate for the
    // progress bar: 12 semicolons give 4 tokens, and so do 14.
    long semicolons = 0;
    char block[4096];
    for (;;) {
        const std::int32_t n = input.Read(block, sizeof block);
        if (n <= 0) break;
        semicolons += std::count(block, block + n, ';');
    }
    // Counting has used up the stream. Without going back to the start, the command loop would
    // meet the end of the script at once.
    if (auto* seekable = dynamic_cast<Tolvark::IO::ITQSeekableStream*>(&input))
        seekable->Seek(0, Tolvark::IO::TQ_SEEK_SET);
    return static_cast<int>(semicolons / 3);
}

// Reads the next token. From the editor's connection a fault costs that editor alone: a
// token cut off by a failing connection, or bytes that cannot be a token, drop the client
// (the exception leaves its text in the error log) and the next editor is read from with
// every state kept. Other faults end the listener as they do with a script.
bool ReadToken(CTQMessage& msg, Tolvark::IO::ITQIStream<char>* input,
               Tolvark::Net::CTQIOServerSocketStream* connection)
{
    // Without a connection, a fault while reading passes straight through and ends the loop in
    // Listen.
    if (!connection) {
        msg.ReadFrom(input);
        return true;
    }
    try {
        msg.ReadCheckedFrom(input);
        return true;
    } catch (const CTQException&) {
        // With no client present and none just lost, the fault is not the client's but the
        // listener's own. Dropping somebody would not help, so it is thrown on.
        if (!connection->HasClient() && !connection->IsClientLost()) throw;
        connection->Disconnect();
        return false;
    }
}

float Progress(int read, int expected)
{
    // Guards the division when no tokens were counted. Otherwise 3 of 4 gives 0.75, and 5 of 4,
    // possible with an estimate, is held at 1.
    if (expected <= 0) return 0.0f;
    return std::clamp(static_cast<float>(read) / static_cast<float>(expected), 0.0f, 1.0f);
}

} // namespace

void CPallomir::InitCommandTable()
{
    // In the order of the command names: the position is the command's number.
    static constexpr Handler kHandlers[] = {
        &CPallomir::OnQuit,
        &CPallomir::OnMsg,
        &CPallomir::OnPush,
        &CPallomir::OnLoadPlugins,
        &CPallomir::OnInitEngine,
        &CPallomir::OnGetPlugins,
        &CPallomir::OnCreateModifier,
        &CPallomir::OnConnectModifiers,
        &CPallomir::OnSlots,
        &CPallomir::OnOutputSlotInfo,
        &CPallomir::OnNewSequencerItem,
        &CPallomir::OnDrawFrame,
        &CPallomir::OnCreateController,
        &CPallomir::OnAttachController,
        &CPallomir::OnSelectEntity,
        &CPallomir::OnGetParam,
        &CPallomir::OnSetParam,
        &CPallomir::OnGetControllerValues,
        &CPallomir::OnGetKeyFrames,
        &CPallomir::OnUpdateSequencerItem,
        &CPallomir::OnEraseSequencerItem,
        &CPallomir::OnAddKeyFrame,
        &CPallomir::OnUpdateKeyFrame,
        &CPallomir::OnPlay,
        &CPallomir::OnPause,
        &CPallomir::OnSetTime,
        &CPallomir::OnReset,
        &CPallomir::OnSetCurDir,
        &CPallomir::OnDeleteKeyFrame,
        &CPallomir::OnDeleteConnection,
        &CPallomir::OnRenameComplex,
        &CPallomir::OnSetDemoLength,
        &CPallomir::OnRenameEntity,
        &CPallomir::OnSetSlotCount,
        &CPallomir::OnGetValueSet,
        &CPallomir::OnDeleteEntity,
        &CPallomir::OnExportScene,
    };
    // Catches a handler or name added on one side alone. It compares the counts, not the order, so
    // two swapped handlers would still compile and run each other's command.
    static_assert(std::size(kHandlers) == Tolvark::Common::kTQCommandNames.size());
    for (std::size_t i = 0; i < std::size(kHandlers); ++i) {
        const CTQString name(Tolvark::Common::kTQCommandNames[i]);
        // Skips names already known, so a repeated call adds nothing and the map and the array
        // stay in step.
        if (m_CCommandMap.Contains(name)) continue;
        // The size before Add is the index the handler is about to get, so these two lines must
        // keep this order.
        m_CCommandMap.Insert(name, static_cast<int>(m_CHandlers.Size()));
        m_CHandlers.Add(kHandlers[i]);
    }
}

void CPallomir::ReportError(const CTQString& text)
{
    // DispatchCommand writes "OK" after a handler returns normally, even if it reported an error.
    // Clearing the flag keeps that "OK" from being sent after the failure text.
    m_bSendReply = false;
    Tolvark::IO::CTQLog::Instance().Error(text.Str() + "\r\n");
    if (m_pReplyOutput) CTQMessage(text, CTQMessage::TYPE_COMMAND).WriteTo(m_pReplyOutput);
}

void CPallomir::DispatchCommand(CTQMessage& msg)
{
    // Kept as a separate string because the message's text is overwritten with the reply, and the
    // log line in the catch block still needs the name.
    const CTQString name = msg.GetText();
    const int* number = m_CCommandMap.Find(name);
    if (!number) {
        msg.SetText(CTQString::Format("Unrecognized command '%o'", name));
        return;
    }
    try {
        (this->*m_CHandlers[static_cast<std::size_t>(*number)])(msg);
        // Written even if the handler has already answered. In that case it has cleared
        // m_bSendReply, and the loop drops this text.
        msg.SetText("OK");
    } catch (const CTQException& e) {
        m_CMsgBox.Show("", e.GetMessage());
        // A handler may have cleared the flag before it threw, as OnDeleteConnection does. Without
        // this line the sender would wait for a reply that never comes.
        m_bSendReply = true;
        msg.SetText(CTQString::Format("FAILED: %s", e.GetMessage()));
        Tolvark::IO::CTQLog::Instance().Error(name.Str() + " failed: '" + e.GetMessage() + "'\r\n");
    }
}

// An argument is merely stored and acknowledged; the next command takes it from there. Whatever
// text the message holds on return is what the loop sends back, so an unknown type is returned
// with its text unchanged.
void CPallomir::Dispatch(CTQMessage& msg)
{
    switch (msg.GetType()) {
    case CTQMessage::TYPE_COMMAND:
        DispatchCommand(msg);
        break;
    case CTQMessage::TYPE_MESSAGE:
        m_CMsgBox.Show("Message", msg.GetText().c_str());
        msg.SetText("OK");
        break;
    case CTQMessage::TYPE_ARGUMENT:
        m_CArgs.Push(msg.GetText());
        msg.SetText("OK");
        break;
    default:
        if (msg.GetSize() != 0)
            Tolvark::IO::CTQLog::Instance().Error(
                CTQString::Format("Unknown message type '%d' msg: ", msg.GetType()).Str() +
                msg.GetText().Str() + "\r\n");
        break;
    }
}

int CPallomir::Listen()
{
    Tolvark::IO::CTQOMultiStream<char> sink;
    sink.Add(m_pReplyOutput);
    CTQMessage msg;
    Tolvark::IO::ITQIStream<char>* input = m_pCommandInput;
    // Null for a script. ReadToken uses this to tell a client that can be replaced from an input
    // whose faults are final.
    auto* connection = dynamic_cast<Tolvark::Net::CTQIOServerSocketStream*>(input);
    const bool seekable = IsSeekableInput();
    int expected = 0;
    int read = 0;
    CTQRedrawBudget redraws;
    auto nextPoll = std::chrono::steady_clock::now() + kWindowPollInterval;
    if (input && seekable) {
        m_bLoading = true;
        expected = CountTokens(*input);
        if (m_pLoadingScreen) m_pLoadingScreen->Begin(expected);
    }
    Tolvark::Data::Exceptions::CTQEHTranslator::CScope translator;
    CTQFrameTurn frame(m_frameLock);
    try {
        while (input && m_bRunning) {
            if (input->IsEOF()) {
                Tolvark::IO::CTQLog::Instance().Debug("Listener thread going down due to EOS.\r\n");
                break;
            }
            // False means that the client was dropped: there is nothing to dispatch or answer, and
            // the loop goes on to the next one.
            if (!ReadToken(msg, input, connection)) continue;
            if (seekable) {
                ++read;
                const auto now = std::chrono::steady_clock::now();
                if (m_pLoadingScreen && redraws.IsDue(now)) {
                    m_pLoadingScreen->Draw(Progress(read, expected));
                    // Passes the times before and after drawing, so the budget knows how long the
                    // redraw itself took.
                    redraws.Drawn(now, std::chrono::steady_clock::now());
                }
                // A script loads on the main thread: nobody else sees the window closed.
                if (now >= nextPoll) {
                    nextPoll = now + kWindowPollInterval;
                    if (WindowClosed()) break;
                }
            }
            // The turn is taken after the read and given back right after the dispatch, so waiting
            // for the next token does not hold up the other side.
            if (TakesTurns()) frame.Enter(m_pDeviceTurn.get());
            Dispatch(msg);
            frame.Leave();
            // The flag holds for one message only: a suppressed reply restores it here, so the
            // next message is answered again.
            if (!m_bSendReply)
                m_bSendReply = true;
            else if (m_pReplyOutput)
                msg.WriteTo(&sink);
        }
    } catch (...) {
        TQShowCrashBox(m_CMsgBox, "Listening thread has been terminated due to an exception.");
    }
    // An exception from Dispatch skips the Leave inside the loop, so the turn is given back here
    // for that case.
    frame.Leave();
    if (m_CExeFile.IsOpen()) {
        // The dispatcher may still point into the appended archive, so it has to let go before the
        // file is closed. A failed close is ignored so that the loading screen is still ended.
        Tolvark::DemoSys::CTQStreamDispatcher::Instance().DetachArchive();
        try {
            m_CExeFile.Close();
        } catch (const CTQException&) {
        }
    }
    if (seekable && m_pLoadingScreen) {
        // The redraw budget may have skipped the last tokens, so the final state is drawn once
        // more before the screen goes.
        m_pLoadingScreen->Draw(Progress(read, expected));
        m_pLoadingScreen->End();
    }
    m_bLoading = false;
    return 0;
}
