#pragma once
// Effect materials in scene files: the record an effect material saves (its name, its
// effect file, then the values of its parameters that are not textures), read into an
// FXMaterial. Lives above both the scene reader and the effect materials so that neither
// depends on the other.
#include <memory>

namespace quarn {

class Material;
class QrnReader;
struct QrnContext;

class EffectMaterialRecord {
public:
    // The whole record is consumed even when the effect cannot be loaded, so the records
    // after it still read; such a material stays unloaded (logged) and keeps its file name.
    static std::unique_ptr<Material> Read(QrnReader& in, const QrnContext& context);
    // Makes scene files read their effect materials with Read.
    static void Register();
};

} // namespace quarn
