#pragma once
// The text description pallomir-ribbon turns into a ribbon file. One statement a line,
// words separated by blanks, "#" starts a comment; names are single words:
//   material NAME R G B [A]           a material of that diffuse colour (components 0 to 1)
//   ribbon NAME MATERIAL WIDTH        starts a ribbon drawn with the named material
//   key TIME X Y Z                    a point of the current ribbon's path, times rising
//   camera EX EY EZ TX TY TZ [FOV]    a camera of the current ribbon, eye and target
//   light NAME R G B X Y Z            a point light of the current ribbon
#include "engine/scene/RibbonFile.h"

#include <string>

namespace pallomir::tools {

// Throws std::runtime_error "line N: <what is wrong>".
quarn::RibbonFile ParseRibbonText(const std::string& text);

} // namespace pallomir::tools
