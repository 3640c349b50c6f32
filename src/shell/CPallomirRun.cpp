/*
 * Selects a command source if none is set, then runs with a display, passing on whether the source
 * can seek.
 */
#include "shell/CPallomir.h"

#include "IO/ITQSeekableStream.h"

bool CPallomir::IsSeekableInput() const
{
    return dynamic_cast<Tolvark::IO::ITQSeekableStream*>(m_pCommandInput) != nullptr;
}

void CPallomir::Run()
{
    if (!m_pCommandInput && (SelectInputSource() || !m_pCommandInput)) return;
    RunWithDisplay(IsSeekableInput());
}
