/*
 * Plays the demo frame by frame, on the screen or into a recording. RenderLoop guards
 * RenderLoopFrames, where each pass pumps the window, reads the time, tests it against the played
 * time line, takes the frame turn and draws through RenderFrame. DrawFrame uses the same
 * RenderFrame for a single frame on request. The parts share m_bRunning: the frame limit, Escape
 * and a closed window clear it, and the loop notices at the top of its next pass.
 */
#include "Data/CTQString.h"
#include "Data/Color.h"
#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQTimeLine.h"
#include "IO/CTQLog.h"
#include "Sound/CTQMusicPlayer.h"
#include "Sound/CTQNamedEvent.h"
#include "Time/CTQFrameStopwatch.h"
#include "engine/font/Font2D.h"
#include "platform/window/TQVideo.h"
#include "platform/window/TQVirtualKeys.h"
#include "shell/CPallomir.h"
#include "shell/CPallomirDisplay.h"
#include "shell/CTQFrameTurn.h"
#include "shell/TQCrashBox.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A reported rate of 0 is the mode's default rate: pace as a common display would.
int FrameIntervalMs(std::uint32_t refreshRate)
{
    // The division drops the remainder: 60 Hz gives 16 ms and 144 Hz gives 6. A rate above 1000
    // gives 0, which leaves the loop without pacing.
    return 1000 / static_cast<int>(refreshRate == 0 ? 60 : refreshRate);
}

// Swaps blue and red, because the frame comes as BGRA and the PNG writer expects RGBA. Alpha is
// forced to 255, so the picture is opaque whatever the frame left there. A failed write is only
// logged and playback goes on.
void WritePng(const std::string& path, const std::vector<std::uint8_t>& bgra, int width, int height)
{
    std::vector<std::uint8_t> rgba(bgra.size());
    // Testing i + 3 rather than subtracting from size() keeps an empty buffer from wrapping
    // around, and an incomplete last pixel is left out.
    for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = 255;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
        Tolvark::IO::TQLogErrorNoThrow("Could not write the frame file " + path + "\r\n");
}

} // namespace

// Falls back to a time line that is made on first need and owned by the display, so the callers
// here can dereference the result without a null check.
Tolvark::DemoSys::CTQTimeLine* CPallomir::PlayedTimeLine()
{
    if (Tolvark::DemoSys::CTQTimeLine* current = GetCurTimeLine()) return current;
    CPallomirDisplay& display = GetDisplay();
    if (!display.defaultTimeLine) display.defaultTimeLine = std::make_unique<Tolvark::DemoSys::CTQTimeLine>();
    return display.defaultTimeLine.get();
}

// In a window the current mode of adapter 0 counts, in full screen the configured mode. A failed
// query returns 0, which FrameIntervalMs treats as 60.
std::uint32_t CPallomir::RefreshRate()
{
    const quarn::Core& core = quarn::Core::Instance();
    if (!core.IsFullScreen()) {
        quarn::D3DDISPLAYMODE mode;
        return quarn::Core::Instance().GetEnumeration().GetAdapterDisplayMode(0, mode) ? mode.RefreshRate : 0;
    }
    return GetDisplay().settings.Fullscreen_DisplayMode.RefreshRate;
}

void CPallomir::FramePresented()
{
    CPallomirDisplay& display = GetDisplay();
    ++display.framesPresented;
    // A limit of 0 or less means no limit. With a limit of 3 the third presented frame clears the
    // flag, and the loop ends before a fourth.
    if (display.options.frames > 0 && display.framesPresented >= display.options.frames) m_bRunning = false;
}

void CPallomir::InstallFrameWriter()
{
    CPallomirDisplay& display = GetDisplay();
    // Without an engine, or with neither output asked for, no observer is set. A saveFrame of 0
    // means that no single frame is wanted.
    if (!display.engine || (display.options.saveFrame == 0 && display.options.framesDir.empty())) return;
    // The observer keeps a reference to the display, so the display must outlive it.
    display.engine->SetFrameObserver(
        [&display](const std::vector<std::uint8_t>& bgra, int width, int height) {
            // RenderFrame raises the count only after EndFrame has returned, so the frame in hand
            // is one ahead of it: the first is number 1.
            const std::int64_t number = display.framesPresented + 1;
            if (number == display.options.saveFrame)
                WritePng(display.options.saveFramePath, bgra, width, height);
            if (!display.options.framesDir.empty()) {
                // Frame 42 becomes /frame-000042.png. Even a 19-digit number fits: 7 + 19 + 4
                // characters and the terminator make 31 bytes.
                char name[32];
                std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(number));
                WritePng(display.options.framesDir + name, bgra, width, height);
            }
        });
}

// Needs an engine, which is dereferenced unchecked: RenderLoopFrames returns early without one and
// DrawFrame asks HasEngine first. The time text is drawn after the update and before EndFrame, so
// it belongs to the same frame.
void CPallomir::RenderFrame(int t, bool modifiersOnly, bool showFrameRate)
{
    CPallomirDisplay& display = GetDisplay();
    quarn::Core& core = quarn::Core::Instance();
    display.engine->SetShowFrameRate(showFrameRate);
    core.TQBeginRender(true);
    PlayedTimeLine()->Update(&t, modifiersOnly);
    if (quarn::Font2D* font = display.engine->GetFont(); font && (m_bEditorMode || m_bDebug))
        font->DrawText(float(core.GetBackBufferWidth()) - 200.0f, 20.0f, quarn::Color(1, 1, 1, 1),
                       Tolvark::Data::CTQString::Format("%d", t).Str(), 8);
    display.engine->EndFrame(nullptr);
    FramePresented();
}

// Catches exceptions of any type, so none leaves the loop. The normal end marks the window closed
// and clears m_bRunning, so a later WindowClosed reports true.
void CPallomir::RenderLoop()
{
    try {
        RenderLoopFrames();
    } catch (...) {
        TQShowCrashBox(m_CMsgBox, kTQCrashHeadline);
        return;
    }
    if (CPallomirDisplay* display = m_pDisplay.get(); display && display->window)
        display->window->SetClosed(true);
    m_bRunning = false;
}

void CPallomir::RenderLoopFrames()
{
    CPallomirDisplay& display = GetDisplay();
    if (!display.engine || !display.window) return;
    // The event is opened once and kept in the display, so a second run reuses it.
    if (!display.playerEvent) {
        display.playerEvent = Tolvark::Sound::CTQNamedEvent::Open("KLONG_player_event");
        if (!display.playerEvent)
            throw Tolvark::Data::Exceptions::CTQException(Tolvark::Data::CTQString::Format(
                "Error opening KLONG player event: %s", std::strerror(ENOENT)));
    }
    // Worked out once before the loop, so a change of refresh rate during play has no effect on
    // the pacing.
    const int interval = FrameIntervalMs(RefreshRate());
    Tolvark::Time::CTQTimerProvider& timer = m_CTimer;
    Tolvark::Time::CTQFrameStopwatch stopwatch;
    // A steady clock keeps the time limit independent of changes to the system time. A limit of 0
    // or less seconds means none.
    const auto started = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(display.options.seconds);
    for (;;) {
        if (display.window->Pump() || display.window->IsClosed() || !m_bRunning) break;
        if (limit.count() > 0 && std::chrono::steady_clock::now() - started >= limit) break;
        std::int32_t t = 0;
        if (m_bVideo) {
            // The recording's clock, not the wall clock, moves the demo on.
            t = display.engine->GetCaptureTimeMs();
            // Keeps m_CTimer in step with the recording, since DrawFrame reads its time from
            // there.
            timer.SetTime(t);
        } else {
            timer.GetTime(t);
        }
        // Escape only clears the flag. The current pass still runs on, and the check at the top
        // ends the loop.
        if (Tolvark::GUI::TQGetAsyncKeyState(Tolvark::GUI::VK_ESCAPE) != 0 && !m_bEditorMode)
            m_bRunning = false;
        Tolvark::DemoSys::CTQTimeLine* timeLine = PlayedTimeLine();
        // Looping takes precedence over the editor: the clock is rewound and the new time is read
        // on the next pass. In the editor without looping, playback stays alive outside the time
        // line.
        if (!timeLine->Contains(t)) {
            if (m_bLoopDemo)
                timer.SetTime(0);
            else if (!m_bEditorMode)
                break;
        }
        // Nothing is locked until Enter, which takes the frame lock first and the device second.
        // The destructor gives both back on every way out of the pass, including an exception from
        // RenderFrame.
        CTQFrameTurn frame(m_frameLock);
        if (TakesTurns()) frame.Enter(m_pDeviceTurn.get());
        // A recording is exempt, because its time is set by hand above and does not need a running
        // clock.
        if (timer.GetState() != Tolvark::Time::ITQTimeSource::RUNNING && !m_bVideo) {
            // Must come before the wait below, or the lock and the context would stay with this
            // thread while it sleeps and the listener could not take its turn.
            frame.Leave();
            // Without a screen and without an editor nothing can start the clock or press
            // Escape any more: waiting would never end.
            if (!m_pReplyOutput && !Tolvark::GUI::TQHasDisplay()) {
                Tolvark::IO::CTQLog::Instance().Info(
                    "The demo clock was never started; nothing to play.\r\n");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        stopwatch.Lap();
        RenderFrame(t, false, m_bEditorMode);
        // At 60 Hz the interval is 16 ms: a frame that took 5 ms is followed by a sleep of 11, one
        // that took 20 by none.
        const int elapsed = static_cast<int>(stopwatch.Elapsed() * 1000.0f);
        // A recording is written as fast as frames come; only real-time play is paced.
        if (!m_bVideo && elapsed < interval)
            std::this_thread::sleep_for(std::chrono::milliseconds(interval - elapsed));
    }
}

// Without a window there is nothing to close, so the answer is false. Otherwise it is also true
// when playback was stopped for another reason, such as the frame limit.
bool CPallomir::WindowClosed()
{
    CPallomirDisplay* display = m_pDisplay.get();
    if (!display || !display->window) return false;
    // A close request and SIGTERM or SIGINT (which arrive as one) stop the player.
    if (display->window->Pump() || display->window->IsClosed()) m_bRunning = false;
    return !m_bRunning;
}

void CPallomir::DrawFrame(bool modifiersOnly)
{
    if (m_bLoading || !HasEngine()) return;
    // Only the listener asks for a frame, inside its own turn with the device.
    std::unique_lock<std::recursive_mutex> frame(m_frameLock, std::defer_lock);
    // The mutex is recursive, so a thread that already holds it for its turn can lock it again
    // here without blocking itself.
    if (m_bEditorMode) frame.lock();
    std::int32_t t = 0;
    m_CTimer.GetTime(t);
    RenderFrame(t, modifiersOnly, false);
}
