/*
 * Adds plain materials to the registry on request, checking the name first so that an existing one
 * stays.
 */
#include "engine/material/MaterialManager.h"

#include <memory>

namespace quarn {

bool MaterialManager::RequestRessource(const Name& name)
{
    if (HasRessource(name)) return false;
    RegisterRessource(std::make_unique<Material>(name), false);
    return true;
}

MaterialManager& GetMaterialManager()
{
    return MaterialManagerSingleton::Instance();
}

} // namespace quarn
