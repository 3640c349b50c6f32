/*
 * Sets up and tears down the application object, and holds its small accessors and the listener
 * threads' life cycle. The constructor registers the instance, then fills the command table and
 * plug-in sources. Destruction runs in a strict order: listeners stop first, then entities go,
 * then the modules whose code they use. Entity lookups are passed on to the demo object.
 */
#include "shell/CPallomir.h"

#include "DemoSys/CTQStreamDispatcher.h"
#include "IO/CTQLog.h"
#include "Net/CTQIOServerSocketStream.h"
#include "engine/core/Core.h"
#include "platform/system/TQSystemInfo.h"
#include "shell/CPallomirDisplay.h"
#include "shell/ITQDeviceTurn.h"
#include "shell/ITQLoadingScreen.h"

#include <filesystem>
#include <unistd.h>

using Tolvark::Data::CTQString;

bool g_bFullScreen = true;
std::uint16_t g_wRenderWidth = 1024;
std::uint16_t g_wRenderHeight = 768;

namespace {

std::string CurrentExecutable()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator, so the length is passed on; a failure gives an empty path.
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

CPallomir::CPallomir() : m_executablePath(CurrentExecutable())
{
    Tolvark::Common::TQGetSingletonRegistry()[ClassName()] = this;
    InitCommandTable();
    // With an error code, current_path does not throw; on failure the path is empty and the
    // directory becomes "/Plugins".
    std::error_code error;
    m_CPluginDir = CTQString(std::filesystem::current_path(error).string() + "/Plugins");
    Tolvark::IO::CTQLog::Instance().Debug(TQFormatSystemInfo(TQGetSystemInfo()));
    InitPluginSources();
}

CPallomir::~CPallomir()
{
    // Listener threads work on this object's members, so they must be joined before anything is
    // taken apart.
    StopListeners();
    // Entities made by plug-in factories go before their modules are unloaded; the global
    // complex's part ends here too, as the run that made it is over.
    m_CDemo.DestroyAllComplexes();
    // The selection may point at an entity just destroyed.
    m_pSelectedEntity = nullptr;
    m_pSelectedParams = nullptr;
    EmptyArgumentStack();
    FreePluginModules();
    if (m_CExeFile.IsOpen()) {
        try {
            // An exception leaving a destructor would end the process, so a failed close is
            // swallowed.
            m_CExeFile.Close();
        } catch (...) {
        }
    }
}

Tolvark::DemoSys::CTQStreamDispatcher* CPallomir::GetStreamDispatcher()
{
    return &Tolvark::DemoSys::CTQStreamDispatcher::Instance();
}

quarn::Core* CPallomir::GetCore()
{
    // Testing the display and its engine first keeps callers from reaching the core before the
    // engine is started.
    return m_pDisplay && m_pDisplay->engine ? &quarn::Core::Instance() : nullptr;
}

Tolvark::IO::ILog* CPallomir::GetLog()
{
    return &Tolvark::IO::CTQLog::Instance();
}

Tolvark::DemoSys::IEntity* CPallomir::FindEntityByType(const CTQString& typeName)
{
    return m_CDemo.FindEntityByType(typeName);
}

Tolvark::DemoSys::IEntity* CPallomir::FindComplexEntity(const CTQString& complexName,
                                                        const CTQString& entityName,
                                                        Tolvark::DemoSys::CTQComplex** complex)
{
    return m_CDemo.FindComplexEntity(complexName, entityName, complex);
}

Tolvark::DemoSys::IEntity* CPallomir::FindEntityByName(const CTQString& name) const
{
    return m_CDemo.FindEntityByName(name);
}

void CPallomir::CreateGlobalComplex()
{
    m_CDemo.CreateGlobalComplex(this);
}

void CPallomir::SetCommandInput(StreamPtr input)
{
    // The smart pointer holds the stream and the raw pointer is what GetCommandInput returns; both
    // must change together.
    m_CCommandStream = input;
    m_pCommandInput = m_CCommandStream.Get();
}

void CPallomir::SetLoadingScreen(std::unique_ptr<ITQLoadingScreen> screen)
{
    m_pLoadingScreen = std::move(screen);
}

void CPallomir::ShowError(const char* text)
{
    m_CMsgBox.Show("", text);
}

void CPallomir::EmptyArgumentStack()
{
    // Removes leftovers from the top down, logging each one before it is popped.
    while (!m_CArgs.IsEmpty()) {
        Tolvark::IO::TQLogErrorNoThrow("Warning: Argument stack is not empty: Popping element '" +
                                       m_CArgs.Top().Str() + "'\r\n");
        m_CArgs.Pop();
    }
}

void CPallomir::StartListenerThread()
{
    // The thread captures this, so the object must outlive it; StopListeners in the destructor
    // sees to that.
    m_CListeners.emplace_back([this] { Listen(); });
}

void CPallomir::WaitForListeners()
{
    // Blocks until each listener has returned, so it must be called from another thread than
    // theirs.
    for (std::thread& listener : m_CListeners)
        if (listener.joinable()) listener.join();
    // Emptying the list lets a later StopListeners return at once.
    m_CListeners.clear();
}

void CPallomir::StopListeners()
{
    if (m_CListeners.empty()) return;
    // Cleared before the interrupt, so that a listener woken from its read already finds the
    // player stopped.
    m_bRunning = false;
    // A listener blocked on the network would never see the flag.
    if (m_pSocketStream) m_pSocketStream->Interrupt();
    WaitForListeners();
}
