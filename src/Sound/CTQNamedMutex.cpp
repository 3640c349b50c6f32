/*
 * Hands out shared mutexes by name through the registry; a name lasts only while some caller keeps
 * the returned pointer.
 */
#include "Sound/CTQNamedMutex.h"

#include "Sound/TQNamedRegistry.h"

namespace Tolvark::Sound {

std::shared_ptr<CTQNamedMutex> CTQNamedMutex::Create(const std::string& name)
{
    return TQNamedRegistry<CTQNamedMutex>::Create(name, [] { return std::make_shared<CTQNamedMutex>(); });
}

std::shared_ptr<CTQNamedMutex> CTQNamedMutex::Open(const std::string& name)
{
    return TQNamedRegistry<CTQNamedMutex>::Open(name);
}

} // namespace Tolvark::Sound
