/*
 * Brings up the window, the sound and the rendering engine, runs the render loop and closes the
 * engine at its end. RunWithDisplay leads the way: it reads the double-dash options, has
 * InitDisplay choose the settings and CreateWindowAndEngine build from them, then goes into
 * RenderLoop. InitEngine takes the same path when a command asks for the engine. What they share
 * sits in one CPallomirDisplay, which GetDisplay makes on first use, and whether its engine
 * pointer is set decides if there is anything to draw with.
 */
#include "shell/CPallomirDisplay.h"
#include "shell/CTQCoreDeviceTurn.h"
#include "shell/CTQFrameTurn.h"

#include "DemoSys/CTQTimeLine.h"
#include "IO/CTQLog.h"
#include "Sound/CTQMusicPlayer.h"
#include "Sound/CTQNamedEvent.h"
#include "platform/window/TQVideo.h"
#include "platform/window/TQWindowMessages.h"
#include "shell/CPallomir.h"
#include "shell/CTQOverlayLoadingScreen.h"
#include "shell/settings/BuildPresentParameters.h"
#include "shell/settings/FindBestSettings.h"
#include "shell/settings/SettingsDialog.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace Tolvark::GUI;

namespace {

constexpr const char* kInitCaption = "Error at init";
constexpr const char* kDriverHint = "Please make sure that OpenGL 3.3 is available: install the latest "
                                    "display drivers for your graphics card.";
constexpr const char* kEngineHint =
    "Current display drivers come with your distribution's Mesa packages or from "
    "your graphics card's vendor.";

// Takes plain digits only, so a sign, a space or an empty text fails. The limit of 15 digits keeps
// the value well inside 64 bits, so stoll cannot overflow. "007" gives 7, while "0" is stored in
// out but still returns false.
bool ReadCount(const std::string& text, std::int64_t& out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
        return false;
    out = std::stoll(text);
    return out > 0;
}

} // namespace

// Each option moves i past its own arguments and the loop steps to the next word. With the name,
// "--save-frame", "3" and "a.png", i is 1 and left is 4 - 1 - 1 = 2; both values are read, i
// becomes 3 and the loop ends at 4. On an error the options read so far keep their values, and
// error may be null.
bool TQParseLinuxOptions(const std::vector<std::string>& args, TQLinuxOptions& options, std::string* error)
{
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A search from the end that may only match at position 0 is a test for the prefix.
        if (word.rfind("--", 0) != 0) continue;
        const std::size_t left = args.size() - i - 1;
        if (word == "--frames") {
            // The count of words left is tested first, so that args[i + 1] is read only when it
            // exists.
            if (left < 1 || !ReadCount(args[i + 1], options.frames))
                return fail("--frames needs a positive count");
            i += 1;
        } else if (word == "--seconds") {
            if (left < 1 || !ReadCount(args[i + 1], options.seconds))
                return fail("--seconds needs a positive count");
            i += 1;
        } else if (word == "--save-frame") {
            if (left < 2 || !ReadCount(args[i + 1], options.saveFrame))
                return fail("--save-frame needs a frame number (from 1) and a file name");
            options.saveFramePath = args[i + 2];
            i += 2;
        } else if (word == "--frames-dir") {
            if (left < 1) return fail("--frames-dir needs a directory");
            // The next word is taken as it is, even if it begins with a double dash itself.
            options.framesDir = args[++i];
        } else if (word == "--video-file") {
            if (left < 1) return fail("--video-file needs a file name");
            options.videoFile = args[++i];
        } else if (word == "--video-codec") {
            if (left < 1) return fail("--video-codec needs none, ffv1 or mjpeg");
            options.videoCodec = args[++i];
            if (options.videoCodec != "none" && options.videoCodec != "ffv1" && options.videoCodec != "mjpeg")
                return fail("--video-codec needs none, ffv1 or mjpeg");
        } else if (word == "--loop") {
            options.loop = true;
        }
        // Other double-dash words are left alone, as the player ignores words it does not know.
    }
    return true;
}

std::vector<std::string> TQOwnCommandLine()
{
    // The kernel ends each argument with a zero byte. If the file cannot be read the list stays
    // empty, and the parser, which starts at index 1, finds nothing to do.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t begin = 0;
    // For "a" and "--loop" the file holds 2 + 7 = 9 bytes: the words begin at 0 and 2, and begin
    // then reaches 9, which ends the loop without an extra empty word.
    while (begin < all.size()) {
        const std::size_t end = all.find('\0', begin);
        args.push_back(all.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        // A last word without its zero byte is still kept, but no further word can follow it.
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return args;
}

const char* TQLinuxUsageText()
{
    return "Options of this build (Linux):\n"
           "  --frames N              stop after N presented frames\n"
           "  --seconds S             stop after S seconds, even while the demo clock stands still\n"
           "  --save-frame K FILE     write presented frame K (counted from 1) as a PNG file\n"
           "  --frames-dir DIR        write every presented frame as DIR/frame-000001.png ...\n"
           "  --loop                  play in a loop, as the dialog's \"Loop Demo\" does\n"
           "  --video-file PATH       with -video: the recording (default pallomir-capture.avi,\n"
           "                          written in parts PATH-without-extension.01.avi, .02.avi ...)\n"
           "  --video-codec C         with -video: none (uncompressed, default), ffv1 or mjpeg\n"
           "Without a display the player renders offscreen.\n";
}

Tolvark::Platform::TQWaveFormat TQMusicCaptureSource::GetWaveFormat() const
{
    Tolvark::Sound::CTQMusicPlayer& player = Tolvark::Sound::CTQMusicPlayer::Instance();
    return player.HasMusic() ? player.GetWaveFormat() : Tolvark::Platform::TQWaveFormat{};
}

// The caller's buffer must hold sampleFrames times the channel count, and at least sampleFrames
// values: 800 stereo frames are 1600 values, and a channel count of 0 is treated as 1, giving 800.
void TQMusicCaptureSource::Pull(std::int16_t* dst, int sampleFrames)
{
    const Tolvark::Platform::TQWaveFormat format = GetWaveFormat();
    const std::size_t values =
        static_cast<std::size_t>(sampleFrames) * std::max<std::uint16_t>(format.channels, 1);
    // Silence goes in first, so whatever the player does not write is quiet rather than left-over
    // memory.
    std::fill(dst, dst + values, std::int16_t(0));
    if (format.channels == 0) return;
    Tolvark::Sound::CTQMusicPlayer::Instance().PullSamples(dst, sampleFrames);
}

CPallomirDisplay::CPallomirDisplay() = default;
CPallomirDisplay::~CPallomirDisplay()
{
    // The device draws into the window: it goes first.
    engine.reset();
    window.reset();
}

CPallomirDisplay& CPallomir::GetDisplay()
{
    if (!m_pDisplay) m_pDisplay = std::make_shared<CPallomirDisplay>();
    return *m_pDisplay;
}

bool CPallomir::HasEngine() const
{
    // Looks at the pointer itself and not through GetDisplay, so that asking does not create a
    // display object.
    return m_pDisplay && m_pDisplay->engine;
}

bool CPallomir::ReadLinuxOptions()
{
    CPallomirDisplay& display = GetDisplay();
    if (display.optionsRead) return true;
    // Marked before parsing, so a bad command line is reported once and later calls return true
    // with the options as far as they were read.
    display.optionsRead = true;
    std::string error;
    if (TQParseLinuxOptions(TQOwnCommandLine(), display.options, &error)) return true;
    Tolvark::GUI::CTQMessageBox::ShowPlain("Demosystem options",
                                           (error + "\n\n" + TQLinuxUsageText()).c_str());
    return false;
}

void CPallomir::SetLinuxOptions(const TQLinuxOptions& options)
{
    GetDisplay().options = options;
    // Keeps ReadLinuxOptions from parsing the process's command line over the options given here.
    GetDisplay().optionsRead = true;
}

bool CPallomir::InitDisplay(bool editorMode)
{
    CPallomirDisplay& display = GetDisplay();
    quarn::Core& core = quarn::Core::Instance();
    quarn::DisplayEnumeration& enumeration = core.GetEnumeration();
    // These limits go in before TQPreInit, and the same enumeration then serves FindBestSettings
    // and the settings dialog.
    enumeration.AppMinFullscreenWidth = 320;
    enumeration.AppMinFullscreenHeight = 200;
    enumeration.AppMinColorChannelBits = 8;
    enumeration.AppMinAlphaChannelBits = 0;
    enumeration.AppUsesDepthBuffer = true;
    enumeration.AppMinDepthBits = 15;
    enumeration.AppMinStencilBits = 8;
    // TQPreInit runs only if the video system came up.
    if (!Tolvark::GUI::TQInitVideo() || core.TQPreInit() < 0) {
        m_CMsgBox.Show(kInitCaption, "Could not initialise DirectX", kDriverHint, 0);
        return false;
    }
    quarn::DisplaySettings settings;
    if (!quarn::FindBestSettings(enumeration, static_cast<quarn::D3DMULTISAMPLE_TYPE>(m_iMultiSampling),
                                 g_wRenderWidth, g_wRenderHeight, settings)) {
        m_CMsgBox.Show(kInitCaption, "Display card's capabilities are not enough for this demo",
                       "Could not find any suitable display setting for any adapter available.", 0);
        return false;
    }
    settings.IsWindowed = !g_bFullScreen;
    settings.AspectRatio = m_fAspectRatio;
    // The option can only switch looping on, and does so before the dialog is handed the flag.
    if (display.options.loop) m_bLoopDemo = true;
    if (m_bShowSettings) {
        // The dialog works on a copy, so a result of 1, which ends the run, leaves the chosen
        // settings untouched.
        quarn::DisplaySettings edited = settings;
        if (quarn::TQRunSettingsDialog(enumeration, edited, m_bLoopDemo) == 1)
            m_bRunning = false;
        else
            settings = edited;
    }
    if (!m_bRunning) return false;
    display.settings = settings;
    return CreateWindowAndEngine(editorMode);
}

// Reads display.settings, which InitDisplay must have stored before. The window comes first,
// because the music player and the engine are both given it. After a failed start the window stays
// but the engine is dropped.
bool CPallomir::CreateWindowAndEngine(bool editorMode)
{
    CPallomirDisplay& display = GetDisplay();
    const quarn::DisplaySettings& settings = display.settings;
    g_bFullScreen = !settings.IsWindowed;
    // A window hint asks for a bare window without caption, as full screen does. It counts for one
    // window only, since it is cleared right after.
    const std::uint32_t style = (g_bFullScreen || m_hWindowHint != 0) ? WS_POPUP : (WS_CAPTION | WS_SYSMENU);
    m_hWindowHint = 0;
    display.window = std::make_unique<Tolvark::GUI::CTQWindow>();
    display.window->Create(style, settings.Windowed_Width, settings.Windowed_Height);
    display.window->LoadWindowIcon(true);
    display.window->LoadWindowIcon(false);
    display.window->SetPolling(true);
    const bool onScreen = Tolvark::GUI::TQHasDisplay();
    if (settings.IsWindowed) display.window->Show();
    if (g_bFullScreen && onScreen) {
        display.window->Show();
        // This SDL mode covers the desktop at its present resolution instead of switching the
        // display mode.
        SDL_SetWindowFullscreen(display.window->GetSDLWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    Tolvark::Sound::CTQMusicPlayer::Instance().Init(display.window->GetSDLWindow());
    quarn::Core& core = quarn::Core::Instance();
    core.SetAspectRatio(settings.AspectRatio);
    // Hides the pointer each time the window is asked to set one; the 1 tells that the message is
    // dealt with. In debug mode the pointer stays visible.
    if (g_bFullScreen && !m_bDebug && onScreen)
        display.window->AddHandler(WM_SETCURSOR, [](Tolvark::GUI::CTQWindow&, WPARAM, LPARAM) -> LRESULT {
            Tolvark::GUI::CTQWindow::ShowCursor(false);
            return 1;
        });

    core.SetEditorMode(editorMode);
    // Without a screen the device renders offscreen; the window still carries the messages.
    SDL_Window* deviceWindow = onScreen ? display.window->GetSDLWindow() : nullptr;
    const quarn::D3DPresentParameters parameters = quarn::BuildPresentParameters(settings, deviceWindow);
    quarn::VideoCaptureSettings capture;
    if (m_bVideo) {
        // Without a file name from the options the capture keeps its own default path.
        if (!display.options.videoFile.empty()) capture.path = display.options.videoFile;
        capture.compressor =
            display.options.videoCodec == "none" ? std::string() : display.options.videoCodec;
    }
    display.engine = std::make_unique<quarn::Engine>();
    std::string error;
    // The capture settings are passed only for a recording, but the audio source goes along in
    // either case. It is a member of the same display object, whose destructor drops the engine
    // first, so the pointer outlives its user.
    if (display.engine->Init(deviceWindow, parameters, m_bVideo ? &capture : nullptr, &display.captureAudio,
                             &error) != quarn::S_OK) {
        // Must be asked before the engine is reset below.
        if (display.engine->RecordingFailed())
            m_CMsgBox.Show(kInitCaption, ("The recording could not start: " + error).c_str(), nullptr, 0);
        else
            m_CMsgBox.Show(kInitCaption,
                           "Engine initialization failed. Try to update DirectX and your display drivers.",
                           kEngineHint, 0);
        // Makes HasEngine report false, so that a later InitEngine tries again instead of taking
        // the failed engine for a working one.
        display.engine.reset();
        return false;
    }
    core.SetClearColor(0);
    InstallFrameWriter();
    return true;
}

bool CPallomir::InitEngine()
{
    if (HasEngine()) return true;
    // The result is not used: after bad options the message is shown and the engine is still made.
    ReadLinuxOptions();
    return InitDisplay(true) && HasEngine();
}

// A seekable run is the player: Listen finishes on this thread before the first frame. Otherwise
// it is the editor, whose commands arrive on a listener thread while the frames are drawn.
void CPallomir::RunWithDisplay(bool seekable)
{
    if (!ReadLinuxOptions()) return;
    // The result can be ignored, as the next line catches both a cancelled dialog and an engine
    // that did not start.
    InitDisplay(!seekable);
    if (!m_bRunning || !HasEngine()) return;
    // The editor asks for the plug-ins itself.
    if (!m_pReplyOutput) LoadPlugins();
    CreateGlobalComplex();
    if (seekable) {
        // A script loads behind the loader picture and its progress bar.
        if (!m_pLoadingScreen) SetLoadingScreen(std::make_unique<CTQOverlayLoadingScreen>());
        Listen();
    } else {
        // From here the editor's commands and the frames take turns with the device.
        m_pDeviceTurn = std::make_unique<CTQCoreDeviceTurn>();
        // The turn has to exist and be free before the listener thread starts, since a command may
        // ask for it at once.
        m_pDeviceTurn->Release();
        StartListenerThread();
    }
    Tolvark::Sound::CTQMusicPlayer& player = Tolvark::Sound::CTQMusicPlayer::Instance();
    if (m_bVideo) {
        // The music is put back to time 0 before the capture begins, so the recording starts with
        // the music's beginning.
        player.Reset();
        player.SetTime(0);
        player.BeginCapture();
        GetDisplay().capturing = true;
    }
    RenderLoop();
    // The flag set next to BeginCapture decides here, so that EndCapture is called only for a
    // capture that was begun.
    if (GetDisplay().capturing) {
        player.EndCapture();
        GetDisplay().capturing = false;
    }
    {
        // The frame lock and, where turns are taken, the device turn are held while the engine
        // goes, so that no editor command uses the device meanwhile. The block ends before
        // StopListeners, so that a listener waiting for its turn can go on and finish.
        CTQFrameTurn turn(m_frameLock);
        if (TakesTurns()) turn.Enter(m_pDeviceTurn.get());
        // The recording is complete only once its files are closed.
        GetDisplay().engine.reset();
    }
    // The listeners stop before the turn object is deleted, as they may use it until then.
    if (!seekable) StopListeners();
    m_pDeviceTurn.reset();
}
