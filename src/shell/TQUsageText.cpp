/*
 * Holds the help text as one constant string and hands it out unchanged. Adjacent literals are
 * joined at compile time, so each line has to carry its own CR LF.
 */
#include "shell/CPallomir.h"

namespace {

// Shown exactly as stored: the line breaks are CR LF.
constexpr const char kUsage[] =
    " [-i stream option] [-s] [-w] [-h] \r\n"
    " [-wh handle] [-pl directory] [-ratio value]\r\n"
    " [-dim width height] [-dbg] [-multisampling samples]\r\n"
    "\r\n"
    "  -i    Indicates the source stream for commands sent to the demo. Valid\r\n"
    "        values are either 'FILE' or 'NET'\r\n"
    "        For FILE, option indicates the file to read the commands from;\r\n"
    "        In case the file is a rar file, searches for a file 'script.txt'\r\n"
    "        inside the rar archive.\r\n"
    "        NET expects a port to listen.\r\n"
    "        If no stream is indicated, the application uses an internal\r\n"
    "        stream if there is any.\r\n"
    "  -s    Skips the demo-configuration dialog.\r\n"
    "  -w    Changes the default visualization property from fullscreen \r\n"
    "        to windowed.\r\n"
    "  -h    Shows this helptext and ignores further commandline arguments.\r\n"
    "  -wh   Provides the engine with a different window handle to use to display\r\n"
    "        images.\r\n"
    "  -pl   Indicates a nonstandard plugin directory. The directory has to exist\r\n"
    "        and must not end with a backslash.\r\n"
    "        Defaults to .\\plugins\r\n"
    "  -ratio\r\n"
    "        Indicates your monitor's ratio. Given in the form w:h. \r\n"
    "        Examples: 4:3, 16:10 or 16:9.\r\n"
    "  -dim  Indicates render width and height. These values must not be nondefault\r\n"
    "        values.\r\n"
    "  -dbg  Plot diagnostic information into a debug log.\r\n"
    "  -multisampling\r\n"
    "        If given indicates the preferred number of subsamples to take per pixel\r\n"
    "        in the resaterization stage. \r\n"
    "        Examples: 2, 4 or 8.\r\n"
    "        ";

} // namespace

// Returns a pointer to static storage: it stays valid for the whole run and must not be freed.
// Nothing ties the text to ParseCommandLine, so an option added, renamed or dropped there has to
// be edited here by hand. The text opens with a space and ends in eight spaces with no line break
// after them, which matters to code that puts something before or after it.
const char* CPallomir::GetUsageText()
{
    return kUsage;
}
