#include "shell/CPallomir.h"

#include "IO/CTQLog.h"
#include "IO/ITQSeekableStream.h"

#include <cstdio>

namespace {

void Say(const std::string& line)
{
    Tolvark::IO::CTQLog::Instance().Info(line + "\r\n");
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

bool CPallomir::IsSeekableInput() const
{
    return dynamic_cast<Tolvark::IO::ITQSeekableStream*>(m_pCommandInput) != nullptr;
}

void CPallomir::Run()
{
    if (!m_pCommandInput && (SelectInputSource() || !m_pCommandInput)) return;
    RunWithDisplay(IsSeekableInput());
}

// No display layer is linked into this build: the commands still run, and the player
// says plainly that nothing is drawn.
void CPallomir::RunWithoutDisplay(bool seekable)
{
    // The editor asks for the plug-ins itself.
    if (!m_pReplyOutput) LoadPlugins();
    CreateGlobalComplex();
    if (seekable) {
        Listen();
        Say("Pallomir: the script has been executed. This build has no display, so nothing is rendered; "
            "stopping.");
        return;
    }
    Say(std::string("Pallomir: listening for commands on port ") + m_szInputValue +
        " without a display; send 'quit' to stop.");
    StartListenerThread();
    WaitForListeners();
    Say("Pallomir: the command listener has ended; stopping.");
}
