#pragma once
// The registry of the engine's shared materials, by name.
#include "Data/CTQSingleton.h"
#include "engine/material/Material.h"
#include "engine/resources/RessourceManager.h"

namespace quarn {

class MaterialManager : public RessourceManager<Material> {
public:
    // Creates a plain material under a free name and answers true; a taken name is left
    // alone and answered false.
    bool RequestRessource(const Name& name) override;
};

class MaterialManagerSingleton : public MaterialManager,
                                 public Tolvark::Common::CTQSingleton<MaterialManagerSingleton, 1> {};

// The engine's material manager, made on first use.
MaterialManager& GetMaterialManager();

} // namespace quarn
