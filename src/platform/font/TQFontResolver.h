#pragma once
// Finds the font file for a face name and style through fontconfig. Metric-compatible
// substitutes that fontconfig's own rules name for a face (Arimo for "Arial", Tinos for
// "Times New Roman", Cousine for "Courier New") count as that face; anything else is a
// fallback and comes with a note saying so.
#include <string>

namespace Tolvark::Platform {

struct TQResolvedFont {
    std::string file;
    int index = 0;       // face index inside the file
    std::string family;  // the family found, e.g. "Arimo"
    bool bold = false;   // the face found is bold (else bold must be simulated)
    bool italic = false; // the face found is italic or oblique (else slanting is simulated)
    bool fallback = false;
    std::string note; // for a fallback: "Font \"X\" is not installed; using \"Y\" instead."
};

// False (with the reason in `error`) only when fontconfig finds no font file at all.
bool TQResolveFont(const std::string& face, bool bold, bool italic, TQResolvedFont& result,
                   std::string& error);

} // namespace Tolvark::Platform
