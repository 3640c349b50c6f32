// Preloaded (LD_PRELOAD) into the processes of a sanitizer test run, never linked into
// anything: no shared library is unloaded before the process ends.
//
// The OpenGL drivers (Mesa's EGL and GLX front ends, the llvmpipe driver and the LLVM it
// compiles with) keep allocations until they are unloaded, and they are unloaded when the
// display is shut down. By the time the leak checker runs at exit those allocations look
// leaked, and their stacks point into unmapped code that the checker names after whatever
// now lies at those addresses, so no suppression can match them. Kept loaded, the drivers'
// blocks stay reachable from their own data, and a block one of them does lose is reported
// under its own library's name, which tests/lsan.supp suppresses. Our own leaks are still
// reported as before.
extern "C" int dlclose(void* /*handle*/)
{
    return 0;
}
