/*
 * Asks fontconfig for its best match to a regular sans-serif font and returns that font's path if
 * the file type is usable. Each failure on the way ends in an empty string.
 */
#include "shell/settings/TQDialogFont.h"

#include <fontconfig/fontconfig.h>

namespace quarn {

std::string TQFindDialogFont()
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return "";
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:style=Regular"));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            FcChar8* file = nullptr;
            // The string belongs to the matched pattern, so it is copied into path before the
            // pattern is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                path = reinterpret_cast<const char*>(file);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    // ImGui reads TrueType and OpenType outlines only.
    const auto dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    // A path without a dot has an empty extension and is refused here, as is a .ttc collection.
    if (extension != ".ttf" && extension != ".otf" && extension != ".TTF" && extension != ".OTF") return "";
    return path;
}

} // namespace quarn
