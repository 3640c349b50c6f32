#pragma once
// Where the object model writes its information lines: a given log, or the process log.
#include <string_view>

namespace Tolvark::IO {
class ILog;
} // namespace Tolvark::IO

namespace Tolvark::DemoSys {

// Writes text as it stands to the information channel of log (the process log when null).
void TQLogInfo(IO::ILog* log, std::string_view text);
void TQLogError(IO::ILog* log, std::string_view text);

} // namespace Tolvark::DemoSys
