/*
 * Writes text unchanged, with no line end added, to the information or error channel of the given
 * log, or of the process log when none is given.
 */
#include "DemoSys/TQInfoLog.h"

#include "IO/CTQLog.h"

namespace Tolvark::DemoSys {

void TQLogInfo(IO::ILog* log, std::string_view text)
{
    IO::ILog& target = log ? *log : static_cast<IO::ILog&>(IO::CTQLog::Instance());
    IO::TQWrite(target.GetInfoStream(), text);
}

void TQLogError(IO::ILog* log, std::string_view text)
{
    IO::ILog& target = log ? *log : static_cast<IO::ILog&>(IO::CTQLog::Instance());
    IO::TQWrite(target.GetErrorStream(), text);
}

} // namespace Tolvark::DemoSys
