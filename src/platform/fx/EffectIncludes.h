#pragma once
// `#include "name"` (or <name>) in effect source, replaced by the named file's text before the
// effect is read, the way the engine's include handler hands files to the effect compiler.
// Lines of an included file count in the expanded text, so messages about code after an
// include name lines of the expanded text.
#include <functional>
#include <string>

namespace pallomir::fx {

// Answers the bytes of a file by name; false when there is no such file.
using EffectIncludeOpener = std::function<bool(const std::string& name, std::string& bytes)>;

// False with a reason (the line and the name) when a file cannot be opened or includes nest
// deeper than 16 (a file that includes itself).
bool ExpandEffectIncludes(const std::string& source, const EffectIncludeOpener& open, std::string& expanded,
                          std::string& error);

} // namespace pallomir::fx
