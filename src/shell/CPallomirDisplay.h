#pragma once
// The visible half of the application object: what InitDisplay makes (settings, window,
// engine, demo clock) and what the render loop reads, plus the options this build adds for
// users and tests on Linux. Those options use double dashes, so that they can never be
// taken for the player's own options, which ignore them as unknown words.
#include "Time/CTQTimerProvider.h"
#include "engine/Engine.h"
#include "platform/window/CTQWindow.h"
#include "shell/settings/DisplaySettings.h"
#include "video/ICaptureAudioSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tolvark::DemoSys {
class CTQTimeLine;
}
namespace Tolvark::Sound {
class CTQNamedEvent;
}

struct TQLinuxOptions {
    // Stop after this many presented frames (0: no limit).
    std::int64_t frames = 0;
    // Stop the render loop after this many seconds of wall-clock time (0: no limit), also
    // while the demo clock stands still and nothing is drawn.
    std::int64_t seconds = 0;
    // Write presented frame number saveFrame (counted from 1) to saveFramePath.
    std::int64_t saveFrame = 0;
    std::string saveFramePath;
    // Write every presented frame as frame-000001.png ... into this directory.
    std::string framesDir;
    // Recording with -video: the file (parts are numbered) and the compressor.
    std::string videoFile;
    std::string videoCodec = "none";
    // Play "Loop Demo" without the settings dialog.
    bool loop = false;
};

// Reads the double-dash options out of the argument list (the executable's name first).
// A known option with missing or bad arguments is an error; other words are ignored.
bool TQParseLinuxOptions(const std::vector<std::string>& args, TQLinuxOptions& options, std::string* error);
// The process's own arguments as the kernel keeps them.
std::vector<std::string> TQOwnCommandLine();
// Shown after the usage text.
const char* TQLinuxUsageText();

// One frame's worth of music at a time for a recording, from the music player.
class TQMusicCaptureSource : public quarn::ICaptureAudioSource {
public:
    Tolvark::Platform::TQWaveFormat GetWaveFormat() const override;
    void Pull(std::int16_t* dst, int sampleFrames) override;
};

class CPallomirDisplay {
public:
    CPallomirDisplay();
    ~CPallomirDisplay();

    TQLinuxOptions options;
    bool optionsRead = false;
    quarn::DisplaySettings settings;
    std::unique_ptr<Tolvark::GUI::CTQWindow> window;
    std::unique_ptr<quarn::Engine> engine;
    // Played when the application has no time line of its own.
    std::unique_ptr<Tolvark::DemoSys::CTQTimeLine> defaultTimeLine;
    TQMusicCaptureSource captureAudio;
    std::shared_ptr<Tolvark::Sound::CTQNamedEvent> playerEvent;
    std::int64_t framesPresented = 0;
    bool capturing = false;
};
