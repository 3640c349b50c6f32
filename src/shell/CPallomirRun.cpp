#include "shell/CPallomir.h"

#include "IO/CTQLog.h"
#include "IO/ITQSeekableStream.h"

#include <cstdio>

bool CPallomir::IsSeekableInput() const
{
    return dynamic_cast<Tolvark::IO::ITQSeekableStream*>(m_pCommandInput) != nullptr;
}

void CPallomir::Run()
{
    if (!m_pCommandInput && (SelectInputSource() || !m_pCommandInput)) return;
    const bool seekable = IsSeekableInput();
    RunWithoutDisplay(seekable);
}

// No display layer is linked into this build: the commands still run, and the player
// says plainly that nothing is drawn.
void CPallomir::RunWithoutDisplay(bool seekable)
{
    Tolvark::IO::CTQLog& log = Tolvark::IO::CTQLog::Instance();
    if (seekable) {
        Listen();
        const char* text = "Pallomir: the script has been executed. This build has no display, so "
                           "nothing is rendered; stopping.\n";
        log.Info(text);
        std::fputs(text, stdout);
    } else {
        std::fprintf(stdout, "Pallomir: listening for commands on port %s without a display; send 'quit' to "
                             "stop.\n",
                     m_szInputValue);
        std::fflush(stdout);
        StartListenerThread();
        WaitForListeners();
        const char* text = "Pallomir: the command listener has ended; stopping.\n";
        log.Info(text);
        std::fputs(text, stdout);
    }
    std::fflush(stdout);
}
