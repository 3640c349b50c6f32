#include "shell/TQProcessEntry.h"

// Called by a virtual call that reaches a pure virtual function.
extern "C" void __cxa_pure_virtual()
{
    TQOnPureCall();
}

int main(int argc, char** argv)
{
    return TQProcessEntry(argc, argv);
}
