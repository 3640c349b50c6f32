#pragma once
// Hardware faults on the threads that run the player's code (the main thread and the
// listener). A fault cannot be turned into a C++ exception safely on Linux: the faulting
// code may hold locks or half-built objects. So the translator reports the fault with the
// text of a CTQStructuredException (in "Error.log" and on standard error, as the crash
// message box would show it) and ends the process at once with kCrashExitCode.
#include "Data/CTQSingleton.h"

namespace Tolvark::Data::Exceptions {

class CTQEHTranslator : public Common::CTQSingleton<CTQEHTranslator, 0> {
public:
    static constexpr int kCrashExitCode = 3;

    // Turns faults on the calling thread into reports; other threads keep the default
    // behaviour (a core dump).
    void InstallForThisThread();
    static bool IsInstalledForThisThread();

    // Installs the translator for the calling thread for the scope's lifetime and then
    // leaves the thread's signal stack as it found it: a thread that ends while its
    // signal stack still points into its own freed storage would fault on the next signal.
    class CScope {
    public:
        CScope();
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        bool m_bWasInstalled;
        bool m_bRestore = false;
        alignas(16) unsigned char m_saved[32];
    };
};

} // namespace Tolvark::Data::Exceptions
