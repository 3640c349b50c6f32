/*
 * Routes text to three lazily opened channels and feeds exception texts into the error channel. A
 * write asks Channel for the stream, which on first use runs the slot's factory and writes the
 * start line; End writes the closing line and drops the stream. Opening, closing and changing
 * factories share one lock.
 */
#include "IO/CTQLog.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQIONullStream.h"
#include "IO/CTQOFStream.h"

#include <atomic>

namespace Tolvark::IO {

using Common::CTQSmartPtr;

namespace {

// Kept outside the log object so that it can still be read after the log is gone.
std::atomic<bool> g_logDestroyed{false};

// Every exception's text reaches the error channel, with a line break.
void LogExceptionText(const char* text) noexcept
{
    if (!text) return;
    std::string line(text);
    line += "\r\n";
    TQLogErrorNoThrow(line);
}

// Whatever links the log gets exception texts logged from the start.
[[maybe_unused]] const bool g_exceptionSinkInstalled =
    (Data::Exceptions::TQSetExceptionTextSink(&LogExceptionText), true);

// Nothing is opened until the factory runs, so the relative name is resolved against the directory
// current at that time. The lambda keeps only the pointer, so name must outlive it, as a string
// literal does.
CTQLog::Factory FileFactory(const char* name)
{
    return [name]() {
        auto* file = new CTQOFStream<char>(Data::CTQString(name), TQ_MODE_OPEN_ALWAYS);
        CTQSmartPtr<ITQOStream<char>> stream(file);
        file->Seek(0, TQ_SEEK_END);
        return stream;
    };
}

std::string Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return CTQLog::TimeStamp(local);
}

} // namespace

CTQLog::CTQLog()
{
    m_slots[ERROR_CHANNEL].factory = FileFactory("Error.log");
    m_slots[DEBUG_CHANNEL].factory = [] {
        return CTQSmartPtr<ITQOStream<char>>(new CTQIONullStream<char>());
    };
    m_slots[INFO_CHANNEL].factory = FileFactory("Info.log");
    g_logDestroyed = false;
}

CTQLog::~CTQLog()
{
    try {
        CloseAll();
    } catch (...) {
    }
    g_logDestroyed = true;
}

bool CTQLog::IsAlive()
{
    return !g_logDestroyed;
}

// For example, tm_mon 2, tm_mday 15, tm_year 124 and 13:05:09 give "3/15/2024 1:5:9 PM"; noon and
// midnight both show hour 0.
std::string CTQLog::TimeStamp(const std::tm& local)
{
    return Data::CTQString::Format("%d/%d/%d %d:%d:%d %s", local.tm_mon + 1, local.tm_mday,
                                   local.tm_year + 1900, local.tm_hour % 12, local.tm_min, local.tm_sec,
                                   local.tm_hour < 12 ? "AM" : "PM")
        .Str();
}

// Takes effect at the channel's next opening; a stream already open stays in use until it is
// closed.
void CTQLog::SetFactory(enum Channel channel, Factory factory)
{
    std::lock_guard lock(m_openLock);
    m_slots[channel].factory = std::move(factory);
}

void CTQLog::EnableDebugFile()
{
    std::lock_guard lock(m_openLock);
    m_slots[DEBUG_CHANNEL].factory = FileFactory("Debug.log");
    // Whatever the channel held so far was dropped; the next write opens the file.
    m_slots[DEBUG_CHANNEL].opened = false;
    m_slots[DEBUG_CHANNEL].stream.Reset();
}

ITQOStream<char>* CTQLog::Channel(enum Channel channel)
{
    Slot& slot = m_slots[channel];
    if (slot.opened) return slot.stream.Get();
    std::lock_guard lock(m_openLock);
    if (!slot.opened) {
        slot.stream = slot.factory();
        // Set only after the factory has returned, so a factory that throws is tried again on the
        // next write.
        slot.opened = true;
        TQWrite(slot.stream.Get(), "*** Starting log at " + Now() + "***\r\n");
    }
    return slot.stream.Get();
}

void CTQLog::End(int channel)
{
    Slot& slot = m_slots[channel];
    if (!slot.opened) return;
    // Cleared before the end line is written: if that write throws, the next use opens a new
    // stream instead of reusing the failing one.
    slot.opened = false;
    TQWrite(slot.stream.Get(), "*** End of log at " + Now() + "***\r\n\r\n");
    slot.stream.Reset();
}

void CTQLog::CloseAll()
{
    std::lock_guard lock(m_openLock);
    for (int c = 0; c < 3; ++c)
        End(c);
}

void TQLogErrorNoThrow(std::string_view text) noexcept
{
    // A failure to log must not raise another exception that would try to log again.
    thread_local bool busy = false;
    // Checked before Instance(), so that a late error at process end does not reach a destroyed
    // log.
    if (busy || !CTQLog::IsAlive()) return;
    busy = true;
    try {
        CTQLog::Instance().Error(text);
    } catch (...) {
    }
    busy = false;
}

} // namespace Tolvark::IO
