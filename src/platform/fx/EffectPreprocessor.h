#pragma once
// The first step of reading an effect file, as D3DX takes it: the C preprocessor. `#include`
// takes files from an opener (the engine's include handler), `#define` macros (and those the
// loader passes) expand everywhere, `#if`, `#ifdef`, `#elif` ... choose lines, `#error`
// stops. Files saved on Windows (CR LF) read like any other. The result is text without
// directives and comments, every line of it traced to a line of the author's files, so that
// the effect's structure is read after macros have made it (declarations made by macros,
// profiles named by a `#define`, include guards). Only `#pragma pack_matrix`, which the
// shader compiler honours, stays in the text.
#include "platform/fx/EffectSourceMap.h"

#include <functional>
#include <string>
#include <vector>

namespace pallomir::fx {

// Answers the bytes of a file by the name an `#include` gives; false when there is none.
using EffectIncludeOpener = std::function<bool(const std::string& name, std::string& bytes)>;

// A macro defined before the file is read: `name` may carry parameters ("F(x)"), and an
// empty definition defines the name as nothing.
struct EffectMacro {
    std::string name;
    std::string definition;
};

struct PreprocessedEffect {
    std::string text;
    EffectSourceMap map;
};

// False with "<where>: <reason>" in error (the file and line, "line N" in the unnamed effect)
// for a directive it cannot follow, a missing include file, includes nesting deeper than 16
// or `#error`.
bool PreprocessEffect(const std::string& source, const std::string& fileName, const EffectIncludeOpener& open,
                      const std::vector<EffectMacro>& macros, PreprocessedEffect& out, std::string& error);

} // namespace pallomir::fx
