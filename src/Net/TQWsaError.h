#pragma once
// The socket error codes of the system's original platform, which peers and logs carry,
// and their texts.
namespace Tolvark::Net {

// The code for a system error number; -1 when the error has no code of its own.
int TQWsaCodeOfErrno(int error);
// The text of a code; "Unknown error code." for codes without one.
const char* TQWsaErrorText(int code);

} // namespace Tolvark::Net
