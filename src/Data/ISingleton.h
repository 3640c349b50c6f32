#pragma once
#include <map>
#include <string>

namespace Tolvark::Common {

class ISingleton {
public:
    virtual ~ISingleton() = default;
};

// The process-wide registry of singletons keyed by class name. A module uses the registry
// it was given (a plug-in receives the player's through SetHost) or, failing that, its own.
// Keys are copies of the names, so a registry never points into a module that may unload.
using SingletonRegistry = std::map<std::string, ISingleton*, std::less<>>;

// The registry this module uses.
SingletonRegistry& TQGetSingletonRegistry();
// Adopts another module's registry unless this module already adopted one; returns false
// when it kept the one it had.
bool TQAdoptSingletonRegistry(SingletonRegistry* host);

} // namespace Tolvark::Common
