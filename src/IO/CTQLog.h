#pragma once
// The three log channels. Each channel's stream is made by its factory when first used,
// which writes the start line; the log writes an end line for every opened channel when
// it is destroyed. Error and information go to "Error.log" and "Info.log" in the current
// directory, always appended to; debug output is dropped unless switched to "Debug.log".
#include "Data/CTQSingleton.h"
#include "Data/CTQSmartPtr.h"
#include "IO/ILog.h"

#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Tolvark::IO {

class CTQLog : public Common::CTQSingleton<CTQLog, 0>, public ILog {
public:
    enum Channel { ERROR_CHANNEL = 0, DEBUG_CHANNEL = 1, INFO_CHANNEL = 2 };
    using Factory = std::function<Common::CTQSmartPtr<ITQOStream<char>>()>;

    CTQLog();
    ~CTQLog() override;

    ITQOStream<char>* GetErrorStream() override { return Channel(ERROR_CHANNEL); }
    ITQOStream<char>* GetDebugStream() override { return Channel(DEBUG_CHANNEL); }
    ITQOStream<char>* GetInfoStream() override { return Channel(INFO_CHANNEL); }

    // Writes text to a channel as it stands (callers end messages with "\r\n").
    void Error(std::string_view text) { TQWrite(GetErrorStream(), text); }
    void Debug(std::string_view text) { TQWrite(GetDebugStream(), text); }
    void Info(std::string_view text) { TQWrite(GetInfoStream(), text); }

    void SetFactory(enum Channel channel, Factory factory);
    // Sends the debug channel to "Debug.log" (option -dbg).
    void EnableDebugFile();
    // Ends and closes every opened channel; the next write opens it anew in the current
    // directory.
    void CloseAll();

    // "M/D/YYYY H:M:S AM|PM" with the hour modulo 12 and nothing zero-padded.
    static std::string TimeStamp(const std::tm& local);

    // False once the log has been destroyed at process end.
    static bool IsAlive();

private:
    ITQOStream<char>* Channel(enum Channel channel);
    void End(int channel);

    struct Slot {
        Factory factory;
        Common::CTQSmartPtr<ITQOStream<char>> stream;
        bool opened = false;
    };
    Slot m_slots[3];
    std::recursive_mutex m_openLock;
};

// Writes a text to the error channel, never throwing (for destructors and error paths).
void TQLogErrorNoThrow(std::string_view text) noexcept;

} // namespace Tolvark::IO
