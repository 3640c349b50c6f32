#pragma once
// The player's process entry: the exception translator, the application object, the
// options and the top-level crash boxes. Returns the process exit code.
int TQProcessEntry(int argc, char** argv);

// Makes a call of a pure virtual function throw instead of ending the process.
void TQInstallPureCallHandler();
bool TQIsPureCallHandlerInstalled();
[[noreturn]] void TQOnPureCall();
