/*
 * Passes the texture code's messages to the log with CR LF added; information is dropped while no
 * log is alive.
 */
#include "engine/resources/TQTextureLog.h"

#include "IO/CTQLog.h"

namespace quarn {

void TQTextureInfo(const std::string& line)
{
    if (Tolvark::IO::CTQLog::IsAlive()) Tolvark::IO::CTQLog::Instance().Info(line + "\r\n");
}

void TQTextureError(const std::string& line)
{
    Tolvark::IO::TQLogErrorNoThrow(line + "\r\n");
}

} // namespace quarn
