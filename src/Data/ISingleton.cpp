#include "Data/ISingleton.h"

namespace Tolvark::Common {

namespace {
SingletonRegistry*& AdoptedRegistry()
{
    static SingletonRegistry* adopted = nullptr;
    return adopted;
}
} // namespace

SingletonRegistry& TQGetSingletonRegistry()
{
    if (SingletonRegistry* adopted = AdoptedRegistry()) return *adopted;
    // Never destroyed: singletons unregister themselves while static objects are torn down.
    static auto* own = new SingletonRegistry();
    return *own;
}

bool TQAdoptSingletonRegistry(SingletonRegistry* host)
{
    if (!host || AdoptedRegistry()) return false;
    AdoptedRegistry() = host;
    return true;
}

} // namespace Tolvark::Common
