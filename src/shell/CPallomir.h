#pragma once
// The application object: options, the command source, the listener with its argument
// stack and command table, and the order of start-up and shut-down.
#include "Data/CTQArray.h"
#include "Data/CTQMap.h"
#include "Data/CTQSingleton.h"
#include "Data/CTQSmartPtr.h"
#include "Data/CTQStack.h"
#include "Data/CTQString.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/IDemoHost.h"
#include "GUI/CTQMessageBox.h"
#include "IO/CTQIFStream.h"
#include "IO/ITQIStream.h"
#include "IO/ITQOStream.h"
#include "Time/CTQTimerProvider.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tolvark::Data {
class CTQMessage;
}
namespace Tolvark::DemoSys {
class CTQStreamDispatcher;
class CTQComplex;
class CTQTimeLine;
class CTQParam;
class CTQParamBlock;
class CTQKeyFrameable;
class CTQPluginFactory;
class IEntity;
class IEntityFactory;
class IAnimatable;
} // namespace Tolvark::DemoSys
namespace Tolvark::IO {
class ILog;
} // namespace Tolvark::IO
namespace Tolvark::Net {
class CTQIOServerSocketStream;
}
class ITQLoadingScreen;
class ITQDeviceTurn;
namespace Tolvark::Time {
class CTQTimerProvider;
}
class CPallomirDisplay;
struct TQLinuxOptions;

extern bool g_bFullScreen;
extern std::uint16_t g_wRenderWidth;
extern std::uint16_t g_wRenderHeight;

class CPallomir : public Tolvark::Common::CTQSingleton<CPallomir, 0>, public Tolvark::DemoSys::IDemoHost {
public:
    // One factory source: the built-in factories ("<internal>") or one plug-in module.
    struct _sPluginInfo {
        // A type name as listed, with the factory it came from.
        struct _sType {
            Tolvark::Data::CTQString CName;
            bool bController = false;
            unsigned uIndex = 0;
        };
        Tolvark::DemoSys::CTQPluginFactory* pFactory = nullptr;
        Tolvark::Data::CTQString CFileName;
        // Grows every time the source is listed; the first entry of a name counts.
        Tolvark::Data::CTQArray<_sType> CTypes;
    };
    enum Kind { KIND_MODIFIER = 0, KIND_CONTROLLER = 1 };

    using Handler = void (CPallomir::*)(Tolvark::Data::CTQMessage&);
    using StreamPtr = Tolvark::Common::CTQSmartPtr<Tolvark::IO::ITQIStream<char>>;

    enum ParseResult { PARSE_OK = 0, PARSE_USAGE = 1, PARSE_EXIT = 2 };

    // Becomes the instance the singleton registry hands out until it is destroyed.
    CPallomir();
    ~CPallomir() override;
    CPallomir(const CPallomir&) = delete;
    CPallomir& operator=(const CPallomir&) = delete;

    virtual CPallomir* GetThis() { return this; }

    // What entities need of their host.
    Tolvark::DemoSys::CTQStreamDispatcher* GetStreamDispatcher() override;
    Tolvark::IO::ILog* GetLog() override;
    // The engine core once the display has started the engine, else null.
    quarn::Core* GetCore() override;
    Tolvark::DemoSys::IEntity* FindEntityByType(const Tolvark::Data::CTQString& typeName) override;
    Tolvark::DemoSys::IEntity* FindComplexEntity(const Tolvark::Data::CTQString& complexName,
                                                 const Tolvark::Data::CTQString& entityName,
                                                 Tolvark::DemoSys::CTQComplex** complex = nullptr) override;
    Tolvark::DemoSys::CTQDemo& GetDemo() override { return m_CDemo; }
    bool IsEditorMode() const override { return m_bEditorMode; }
    void SetEditorMode(bool on) override { m_bEditorMode = on; }

    // The global complex "__global__" with "$global"; Run makes it before the listener starts.
    void CreateGlobalComplex();

    // Factory sources: scans the plug-in directory and lists (or, without a reply output,
    // records) every source's types.
    void LoadPlugins();
    void ListPluginTypes(Tolvark::IO::ITQOStream<char>* out, _sPluginInfo& source, Kind kind);
    static void DescribeParams(const Tolvark::DemoSys::CTQParamBlock& block, Tolvark::Data::CTQString& out);
    const Tolvark::Data::CTQArray<_sPluginInfo>& GetPluginSources() const { return m_CPlugins; }
    void SetPluginDir(const Tolvark::Data::CTQString& dir) { m_CPluginDir = dir; }

    // The word list: the executable's file name, then every argument as given.
    static Tolvark::Data::CTQArray<Tolvark::Data::CTQString> SplitCommandLine(int argc, char** argv,
                                                                              const std::string& executable);
    int ParseCommandLine(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words);
    // True when no command input results.
    bool SelectInputSource();
    void DumpArchive();
    void Run();

    // The listener: reads tokens from the command input until it ends, the player stops
    // or an exception escapes. Returns 0.
    int Listen();
    void ReportError(const Tolvark::Data::CTQString& text);

    // The usage text and the box that shows it.
    static const char* GetUsageText();
    void ShowUsage();

    // Start-up state, also used by tests and the display side.
    void SetExecutablePath(const std::string& path) { m_executablePath = path; }
    const std::string& GetExecutablePath() const { return m_executablePath; }
    void SetCommandInput(StreamPtr input);
    void SetReplyOutput(Tolvark::IO::ITQOStream<char>* output) { m_pReplyOutput = output; }
    Tolvark::IO::ITQIStream<char>* GetCommandInput() const { return m_pCommandInput; }
    Tolvark::IO::ITQOStream<char>* GetReplyOutput() const { return m_pReplyOutput; }
    void SetLoadingScreen(std::unique_ptr<ITQLoadingScreen> screen);

    Tolvark::Data::CTQStack<Tolvark::Data::CTQString>& GetArgumentStack() { return m_CArgs; }
    const Tolvark::Data::CTQMap<Tolvark::Data::CTQString, int>& GetCommandMap() const
    {
        return m_CCommandMap;
    }
    const Tolvark::Data::CTQArray<Handler>& GetHandlers() const { return m_CHandlers; }
    std::recursive_mutex& GetFrameLock() { return m_frameLock; }
    // Whether frames and tokens take turns: in editor mode, and whenever a listener thread
    // shares the graphics device with the render loop.
    bool TakesTurns() const { return m_bEditorMode || m_pDeviceTurn != nullptr; }

    bool IsRunning() const { return m_bRunning; }
    void SetRunning(bool running) { m_bRunning = running; }
    bool IsLoading() const { return m_bLoading; }
    bool GetSendReply() const { return m_bSendReply; }
    void SetSendReply(bool send) { m_bSendReply = send; }

    bool GetShowSettings() const { return m_bShowSettings; }
    std::int32_t GetWindowHint() const { return m_hWindowHint; }
    const char* GetInputKind() const { return m_szInputKind; }
    const char* GetInputValue() const { return m_szInputValue; }
    const Tolvark::Data::CTQString& GetPluginDir() const { return m_CPluginDir; }
    bool IsDebug() const { return m_bDebug; }
    bool IsVideo() const { return m_bVideo; }
    float GetAspectRatio() const { return m_fAspectRatio; }
    std::int32_t GetMultiSampling() const { return m_iMultiSampling; }

    // The demo the commands build.
    const Tolvark::Data::CTQArray<Tolvark::DemoSys::CTQComplex*>& GetComplexes() const
    {
        return m_CDemo.GetComplexes();
    }
    const Tolvark::Data::CTQArray<Tolvark::DemoSys::CTQTimeLine*>& GetTimeLines() const
    {
        return m_CDemo.GetTimeLines();
    }
    Tolvark::DemoSys::CTQTimeLine* GetCurTimeLine() const { return m_CDemo.GetCurrentTimeLine(); }
    Tolvark::Time::CTQTimerProvider& GetTimerProvider() { return m_CTimer; }
    Tolvark::DemoSys::IEntity* GetSelectedEntity() const { return m_pSelectedEntity; }
    Tolvark::DemoSys::IAnimatable* GetSelectedParams() const { return m_pSelectedParams; }

    // The display side: settings, window, engine and the render loop.
    bool InitDisplay(bool editorMode);
    void RenderLoop();
    // For `initengine`: makes display and engine in editor mode unless an engine exists
    // already, in which case nothing changes. True when an engine exists afterwards.
    bool InitEngine();
    // For `df`: one frame at the demo clock's time, as the render loop draws it.
    void DrawFrame(bool modifiersOnly);
    bool HasEngine() const;
    CPallomirDisplay& GetDisplay();
    bool IsLoopDemo() const { return m_bLoopDemo; }
    void SetLinuxOptions(const TQLinuxOptions& options);

    // Command handlers.
    void OnQuit(Tolvark::Data::CTQMessage& msg);
    void OnMsg(Tolvark::Data::CTQMessage& msg);
    void OnPush(Tolvark::Data::CTQMessage& msg);
    void OnLoadPlugins(Tolvark::Data::CTQMessage& msg);
    void OnInitEngine(Tolvark::Data::CTQMessage& msg);
    void OnGetPlugins(Tolvark::Data::CTQMessage& msg);
    void OnCreateModifier(Tolvark::Data::CTQMessage& msg);
    void OnConnectModifiers(Tolvark::Data::CTQMessage& msg);
    void OnSlots(Tolvark::Data::CTQMessage& msg);
    void OnOutputSlotInfo(Tolvark::Data::CTQMessage& msg);
    void OnNewSequencerItem(Tolvark::Data::CTQMessage& msg);
    void OnDrawFrame(Tolvark::Data::CTQMessage& msg);
    void OnCreateController(Tolvark::Data::CTQMessage& msg);
    void OnAttachController(Tolvark::Data::CTQMessage& msg);
    void OnSelectEntity(Tolvark::Data::CTQMessage& msg);
    void OnGetParam(Tolvark::Data::CTQMessage& msg);
    void OnSetParam(Tolvark::Data::CTQMessage& msg);
    void OnGetControllerValues(Tolvark::Data::CTQMessage& msg);
    void OnGetKeyFrames(Tolvark::Data::CTQMessage& msg);
    void OnUpdateSequencerItem(Tolvark::Data::CTQMessage& msg);
    void OnEraseSequencerItem(Tolvark::Data::CTQMessage& msg);
    void OnAddKeyFrame(Tolvark::Data::CTQMessage& msg);
    void OnUpdateKeyFrame(Tolvark::Data::CTQMessage& msg);
    void OnPlay(Tolvark::Data::CTQMessage& msg);
    void OnPause(Tolvark::Data::CTQMessage& msg);
    void OnSetTime(Tolvark::Data::CTQMessage& msg);
    void OnReset(Tolvark::Data::CTQMessage& msg);
    void OnSetCurDir(Tolvark::Data::CTQMessage& msg);
    void OnDeleteKeyFrame(Tolvark::Data::CTQMessage& msg);
    void OnDeleteConnection(Tolvark::Data::CTQMessage& msg);
    void OnRenameComplex(Tolvark::Data::CTQMessage& msg);
    void OnSetDemoLength(Tolvark::Data::CTQMessage& msg);
    void OnRenameEntity(Tolvark::Data::CTQMessage& msg);
    void OnSetSlotCount(Tolvark::Data::CTQMessage& msg);
    void OnGetValueSet(Tolvark::Data::CTQMessage& msg);
    void OnDeleteEntity(Tolvark::Data::CTQMessage& msg);
    void OnExportScene(Tolvark::Data::CTQMessage& msg);

private:
    void InitCommandTable();
    void InitPluginSources();
    void ScanPluginDirectory();
    void RecordTypes(_sPluginInfo& source);
    void FreePluginModules();
    // Creates an entity of a listed type name for the create commands (kind: the one asked for).
    void CreateEntity(Tolvark::Data::CTQMessage& msg, Kind kind);
    // The factory a listed type name stands for, or null.
    Tolvark::DemoSys::IEntityFactory* FindFactory(const Tolvark::Data::CTQString& typeName);
    // The key frames of a controller, after the checks every key-frame command makes;
    // null when a check failed (and was reported).
    Tolvark::DemoSys::CTQKeyFrameable* FindKeyFrames(const Tolvark::Data::CTQString& controllerName,
                                                     const Tolvark::Data::CTQString& complexName);
    // Pops the top element.
    Tolvark::Data::CTQString PopArg();
    // False (after reporting text) when fewer than count elements are on the stack.
    bool HasArgs(unsigned count, const char* text);
    // The selected entity's parameter named by the top argument, which it pops. Null after
    // reporting when fewer than `needed` arguments wait, nothing is selected, or the name is
    // unknown (then all `needed` arguments go).
    Tolvark::DemoSys::CTQParam* PopSelectedParam(unsigned needed, const char* notEnoughText,
                                                 const char* noSelectionText);
    // Writes a handler's own answer on the incoming message.
    void Answer(Tolvark::Data::CTQMessage& msg, const Tolvark::Data::CTQString& text);
    // The first entity of that name over all complexes, or null.
    Tolvark::DemoSys::IEntity* FindEntityByName(const Tolvark::Data::CTQString& name) const;
    void ShowError(const char* text);
    // The length of the archive appended to the executable and where it begins in the
    // mapped executable; 0 when there is none.
    std::int32_t LocateAppendedArchive(const char** begin);
    bool SelectFileSource(const std::string& path);
    bool SelectNetSource();
    bool SelectAppendedSource();
    bool IsSeekableInput() const;
    void Dispatch(Tolvark::Data::CTQMessage& msg);
    void DispatchCommand(Tolvark::Data::CTQMessage& msg);
    void RunWithDisplay(bool seekable);
    bool ReadLinuxOptions();
    bool CreateWindowAndEngine(bool editorMode);
    void RenderLoopFrames();
    // Lets the window handle what happened to it (on the main thread only); true, with the
    // player stopping, when it was closed or the process was asked to end.
    bool WindowClosed();
    void RenderFrame(int t, bool modifiersOnly, bool showFrameRate);
    void FramePresented();
    void InstallFrameWriter();
    std::uint32_t RefreshRate();
    Tolvark::DemoSys::CTQTimeLine* PlayedTimeLine();
    void StartListenerThread();
    void WaitForListeners();
    void StopListeners();
    void EmptyArgumentStack();

    bool ApplyOption(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i,
                     int& result);
    bool OptionInput(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i,
                     int& result);
    bool OptionWindowHandle(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i,
                            int& result);
    void OptionPluginDir(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i);
    bool OptionDim(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i, int& result);
    bool OptionRatio(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i,
                     int& result);
    void OptionMultiSampling(const Tolvark::Data::CTQArray<Tolvark::Data::CTQString>& words, unsigned& i);
    void OptionDebug();

    StreamPtr m_CCommandStream;
    std::atomic<bool> m_bLoading{false};
    bool m_bShowSettings = true;
    std::int32_t m_hWindowHint = 0;
    Tolvark::GUI::CTQMessageBox m_CMsgBox;
    std::atomic<bool> m_bRunning{true};
    char m_szInputKind[20] = {};
    char m_szInputValue[256] = {};
    Tolvark::Data::CTQString m_CPluginDir;
    Tolvark::IO::ITQOStream<char>* m_pReplyOutput = nullptr;
    Tolvark::IO::ITQIStream<char>* m_pCommandInput = nullptr;
    Tolvark::IO::CTQIFStream<char> m_CExeFile;
    std::atomic<bool> m_bSendReply{true};
    Tolvark::Data::CTQStack<Tolvark::Data::CTQString> m_CArgs;
    Tolvark::Data::CTQArray<Handler> m_CHandlers;
    Tolvark::Data::CTQMap<Tolvark::Data::CTQString, int> m_CCommandMap;
    Tolvark::Time::CTQTimerProvider m_CTimer;
    Tolvark::Data::CTQArray<_sPluginInfo> m_CPlugins;
    Tolvark::Data::CTQArray<void*> m_CPluginModules;
    std::vector<std::thread> m_CListeners;
    // The complexes and time lines (the first one made with the document, current).
    Tolvark::DemoSys::CTQDemo m_CDemo;
    Tolvark::DemoSys::IEntity* m_pSelectedEntity = nullptr;
    Tolvark::DemoSys::IAnimatable* m_pSelectedParams = nullptr;
    std::atomic<bool> m_bDebug{false};
    std::atomic<bool> m_bEditorMode{false};
    bool m_bLoopDemo = false;
    float m_fAspectRatio = 4.0f / 3.0f;
    bool m_bVideo = false;
    std::int32_t m_iMultiSampling = 4;

    std::recursive_mutex m_frameLock;
    std::unique_ptr<ITQLoadingScreen> m_pLoadingScreen;
    // Set while a listener thread shares the graphics device with the render loop.
    std::unique_ptr<ITQDeviceTurn> m_pDeviceTurn;
    Tolvark::Net::CTQIOServerSocketStream* m_pSocketStream = nullptr;
    std::string m_executablePath;
    std::shared_ptr<CPallomirDisplay> m_pDisplay;
};
