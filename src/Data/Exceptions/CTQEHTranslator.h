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
};

} // namespace Tolvark::Data::Exceptions
