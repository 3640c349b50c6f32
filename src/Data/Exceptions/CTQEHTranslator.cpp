/*
 * Reports a hardware fault and ends the process. The handlers are process-wide and set once, while
 * t_installed marks the threads that asked for reports; OnFault runs on the faulting thread and
 * reads that flag to choose between a report and the default action. CScope saves the thread's
 * signal stack, installs, and later puts the old stack back.
 */
#include "Data/Exceptions/CTQEHTranslator.h"

#include "Data/Exceptions/CTQStructuredException.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace Tolvark::Data::Exceptions {

namespace {

thread_local bool t_installed = false;
// Room to report a stack overflow: the handler runs on this stack.
alignas(64) thread_local char t_altStack[64 * 1024];

constexpr int kSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS};

void WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    if (!t_installed) {
        // Not one of ours: let the default action end the process as usual.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        // The signal stays blocked while its handler runs, so the raised one is delivered after
        // this return.
        return;
    }
    (void)context;
    const std::uint32_t code = CTQStructuredException::CodeOfSignal(signal, info ? info->si_code : 0);
    const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
    // From here on only stack memory and plain system calls are used, because the interrupted code
    // may hold the heap's lock.
    char text[256];
    const std::size_t length = CTQStructuredException::FormatText(text, sizeof text, code, address);

    const int log = ::open("Error.log", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log >= 0) {
        WriteAll(log, text, length);
        WriteText(log, "\r\n");
        ::close(log);
    }
    WriteText(2, "[Pallomir.W32] An exception occurred. Terminating.\n");
    WriteAll(2, text, length);
    WriteText(2, "\n");
    ::_exit(CTQEHTranslator::kCrashExitCode);
}

void InstallHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
}

} // namespace

void CTQEHTranslator::InstallForThisThread()
{
    // Handlers belong to the process, so one call is enough; the signal stack and the flag below
    // belong to each thread.
    static std::once_flag once;
    std::call_once(once, InstallHandlers);
    stack_t stack{};
    stack.ss_sp = t_altStack;
    stack.ss_size = sizeof t_altStack;
    sigaltstack(&stack, nullptr);
    t_installed = true;
}

bool CTQEHTranslator::IsInstalledForThisThread()
{
    return t_installed;
}

static_assert(sizeof(stack_t) <= 32, "saved signal stack must fit");

CTQEHTranslator::CScope::CScope() : m_bWasInstalled(t_installed)
{
    // A nested scope saves nothing, so only the outermost one restores.
    if (!m_bWasInstalled) m_bRestore = ::sigaltstack(nullptr, reinterpret_cast<stack_t*>(m_saved)) == 0;
    CTQEHTranslator::Instance().InstallForThisThread();
}

CTQEHTranslator::CScope::~CScope()
{
    if (m_bWasInstalled) return;
    t_installed = false;
    if (!m_bRestore) return;
    auto* previous = reinterpret_cast<stack_t*>(m_saved);
    // The query may have reported SS_ONSTACK, which is a state and not a setting. SS_DISABLE is
    // kept, so a thread that had no signal stack goes back to none.
    previous->ss_flags &= ~SS_ONSTACK;
    ::sigaltstack(previous, nullptr);
}

} // namespace Tolvark::Data::Exceptions
