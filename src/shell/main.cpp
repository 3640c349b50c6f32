#include "platform/fx/IsolatedHlslCompiler.h"
#include "shell/TQProcessEntry.h"

// Called by a virtual call that reaches a pure virtual function.
extern "C" void __cxa_pure_virtual()
{
    TQOnPureCall();
}

int main(int argc, char** argv)
{
    // Before any thread exists (see the header): effects compile in this worker.
    pallomir::fx::StartCompilerWorker();
    return TQProcessEntry(argc, argv);
}
