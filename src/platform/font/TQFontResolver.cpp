/*
 * Turns a face name and style into a font file by building a fontconfig request, letting the
 * configuration's rules extend it, and taking the best match. The extended request is kept after
 * matching, because StronglyNamed reads it to tell the asked face or its alias from a mere
 * default. The deleters tie each fontconfig object to a scope, and strings are copied out before
 * their pattern goes.
 */
#include "platform/font/TQFontResolver.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <strings.h>

namespace Tolvark::Platform {
namespace {

struct ConfigFree {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

// The process's own configuration, loaded on first use and released at exit (fontconfig's
// implicit default configuration lives until FcFini, which no one may call while another
// library might still use fontconfig).
FcConfig* Configuration()
{
    // A failed load stays null for the rest of the process, since the static is set only once;
    // TQResolveFont then reports it on each call.
    static const std::unique_ptr<FcConfig, ConfigFree> config(FcInitLoadConfigAndFonts());
    return config.get();
}

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

const FcChar8* Text(const std::string& text)
{
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

std::string GetString(const FcPattern* pattern, const char* object)
{
    // Fontconfig hands back a pointer into the pattern, so the text is copied here and outlives
    // the match. A missing property gives an empty string.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

int GetInteger(const FcPattern* pattern, const char* object, int otherwise)
{
    // The lookup leaves the value alone when it fails, which is how the default survives.
    int value = otherwise;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

// Whether `family` is the asked face or one the configuration binds to it strongly (the
// metric aliases); the weakly bound names are the generic defaults, i.e. a fallback.
bool StronglyNamed(const FcPattern* substituted, const std::string& family)
{
    // Walks the family list in order until the index runs past its end. The asked name was added
    // with a strong binding, so an installed face finds itself; the comparison ignores case, so
    // "arial" equals "Arial".
    FcValue value;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(substituted, FC_FAMILY, i, &value, &binding) == FcResultMatch;
         ++i) {
        if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
        if (strcasecmp(reinterpret_cast<const char*>(value.u.s), family.c_str()) == 0) return true;
    }
    return false;
}

} // namespace

bool TQResolveFont(const std::string& face, bool bold, bool italic, TQResolvedFont& result,
                   std::string& error)
{
    FcConfig* config = Configuration();
    Pattern pattern(FcPatternCreate());
    if (!config || !pattern) {
        error = "fontconfig could not be initialised";
        return false;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, Text(face));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) {
        error = "fontconfig could not prepare the font request";
        return false;
    }
    // Fills in what the request still leaves open; fontconfig expects this after the
    // configuration's substitutions and before the match.
    FcDefaultSubstitute(pattern.get());

    FcResult matchResult = FcResultNoMatch;
    Pattern match(FcFontMatch(config, pattern.get(), &matchResult));
    const std::string file = match ? GetString(match.get(), FC_FILE) : std::string();
    if (file.empty()) {
        error = "no font could be found for \"" + face + "\"";
        return false;
    }
    // Written only once a file is known, so a failed call leaves the caller's result as it was.
    result = TQResolvedFont{};
    result.file = file;
    result.index = GetInteger(match.get(), FC_INDEX, 0);
    result.family = GetString(match.get(), FC_FAMILY);
    // Semi-bold already counts as bold here, so a caller does not thicken it a second time.
    result.bold = GetInteger(match.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD;
    result.italic = GetInteger(match.get(), FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    result.fallback = !StronglyNamed(pattern.get(), result.family);
    if (result.fallback)
        result.note = "Font \"" + face + "\" is not installed; using \"" + result.family + "\" instead.";
    return true;
}

} // namespace Tolvark::Platform
