/*
 * Holds the command words as one compile-time array.
 */
#pragma once
// The command names in the order that fixes their numbers.
#include <array>

namespace Tolvark::Common {

// Positions count from 0: "quit" is 0, "push" 2 and "expsc" 36. Inserting a name shifts all later
// numbers, so append instead and raise the 37 with it.
inline constexpr std::array<const char*, 37> kTQCommandNames = {
    "quit",
    "msg",
    "push",
    "loadplugins",
    "initengine",
    "getplugins",
    "createmodifier",
    "conmods",
    "slots",
    "osi",
    "nsi",
    "df",
    "createcontroller",
    "attachcontroller",
    "selectentity",
    "getparam",
    "setparam",
    "gcv",
    "gckf",
    "usi",
    "esi",
    "ackf",
    "uckf",
    "play",
    "pause",
    "st",
    "reset",
    "setcurdir",
    "dckf",
    "delcon",
    "renamecplx",
    "setdemolength",
    "renameentity",
    "ssc",
    "gvs",
    "delen",
    "expsc",
};

} // namespace Tolvark::Common
