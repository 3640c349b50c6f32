#pragma once
// Materials in scene files: the plain material record with its seven shader-stage slots,
// adjusted by slot after reading (the diffuse and alpha slots get the built-in programs
// that fit their textures, the alpha slot its alpha texture, the bump slot sets the bump
// scale). Effect materials are read by a reader the effect layer registers.
#include "engine/scene/QrnContext.h"

#include <functional>
#include <memory>
#include <string>

namespace quarn {

class Material;
class QrnReader;
class QrnWriter;
class ShaderStage;

class MaterialRecord {
public:
    static constexpr std::int32_t kPlain = 0;
    static constexpr std::int32_t kEffect = 1;
    static constexpr unsigned kMaxLayers = 8;

    using EffectReader = std::function<std::unique_ptr<Material>(QrnReader&, const QrnContext&)>;
    // Installed by the effect-material layer; without one an effect material is refused.
    static void SetEffectReader(EffectReader reader);

    // A material record (with its type when the version is above 26). An unknown type
    // throws "[quarn][importer]: Unknown material type encountered...too old engine
    // version?".
    static std::unique_ptr<Material> Read(QrnReader& in, const QrnContext& context);
    static void Write(QrnWriter& out, const Material& material, const QrnContext& context);

    // The slot rules applied after a stage is read.
    static void AdjustStage(Material& material, unsigned slot, ShaderStage& stage);
};

} // namespace quarn
