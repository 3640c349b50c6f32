/*
 * Formats an already gathered TQSystemInfo as labelled lines of text, without querying the machine
 * itself.
 */
#include "platform/system/TQSystemInfo.h"

namespace {

const char* Flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::string TQFormatSystemInfo(const TQSystemInfo& info)
{
    const std::string end = "\r\n";
    // The version brings its own line feed, so the added line end leaves an empty line below it.
    std::string text = info.version + end;
    // Integer division, so a clock of -1 (no reference clock) reads 0 as it did before.
    text += info.vendor + " at " + std::to_string(info.clockHz / 1000000) + "MHZ." + end;
    // The number of tabs varies with the length of the label to line up the values; a changed
    // label may need a different number.
    text += std::string("Supports 3DNOW:\t\t\t\t") + Flag(info.has3DNow) + end;
    text += std::string("Supports 'CMOV' instr:\t\t") + Flag(info.hasCMOV) + end;
    text += std::string("Supports Hyperthreading:\t\t") + Flag(info.hasHyperThreading) + end;
    text += std::string("Support MMX:\t\t\t\t\t") + Flag(info.hasMMX) + end;
    text += std::string("Supports 'RDTSC' instr.\t\t") + Flag(info.hasRDTSC) + end;
    text += std::string("Supports SSE:\t\t\t\t") + Flag(info.hasSSE) + end;
    text += std::string("Supports SSE2:\t\t\t\t") + Flag(info.hasSSE2) + end;
    text += "Total physical memory:\t\t" + std::to_string(info.totalMemoryMB) + "MB" + end;
    text += "Available physical memory:\t" + std::to_string(info.availableMemoryMB) + "MB" + end;
    return text;
}
