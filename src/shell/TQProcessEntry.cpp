/*
 * Prepares the process, runs the application and turns an exception that escapes it into a crash
 * box. The pure-call handler is one atomic flag: when it is set, a pure virtual call throws and
 * unwinds to the catch in the entry; when it is clear, the process aborts.
 */
#include "shell/TQProcessEntry.h"

#include "Data/Exceptions/CTQEHTranslator.h"
#include "Data/Exceptions/CTQException.h"
#include "GUI/CTQMessageBox.h"
#include "platform/window/CTQSDLMessageBoxPresenter.h"
#include "shell/CPallomir.h"
#include "shell/TQCrashBox.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::atomic<bool> g_pureCallHandler{false};

int RunApplication(int argc, char** argv)
{
    auto app = std::make_unique<CPallomir>();
    const int parsed =
        app->ParseCommandLine(CPallomir::SplitCommandLine(argc, argv, app->GetExecutablePath()));
    if (parsed == CPallomir::PARSE_USAGE) {
        app->ShowUsage();
        return 1;
    }
    if (parsed != CPallomir::PARSE_OK) return 1;
    app->Run();
    return 0;
}

} // namespace

void TQInstallPureCallHandler()
{
    g_pureCallHandler = true;
}

bool TQIsPureCallHandlerInstalled()
{
    return g_pureCallHandler;
}

void TQOnPureCall()
{
    if (g_pureCallHandler) throw Tolvark::Data::Exceptions::CTQException("Pure virtual function call!");
    std::abort();
}

int TQProcessEntry(int argc, char** argv)
{
    // Compares six characters of the first argument only, so "-nosehx" also skips the translator
    // and "-s -noseh" does not.
    if (argc < 2 || std::strncmp(argv[1], "-noseh", 6) != 0)
        Tolvark::Data::Exceptions::CTQEHTranslator::Instance().InstallForThisThread();
    TQInstallPureCallHandler();
    // On a desktop every box is a real dialog the user answers; without one, boxes go to
    // standard error and the information log.
    Tolvark::GUI::TQInstallMessageBoxPresenter();
    // Built outside the try block so that it still exists in the handler.
    Tolvark::GUI::CTQMessageBox box;
    try {
        return RunApplication(argc, argv);
    } catch (...) {
        TQShowCrashBox(box, kTQCrashHeadline);
    }
    return 0;
}
