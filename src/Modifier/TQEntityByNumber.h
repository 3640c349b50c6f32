#pragma once
// Entity numbers: every entity of the demo counted from 0, over the complexes in order and,
// inside each, its vertices in order. Entity 0 is the global modifier while the player
// runs. Numbers change whenever entities are created, deleted or moved to another complex.
#include "Data/CTQString.h"

#include <vector>

namespace Tolvark::DemoSys {

class IDemoHost;
class IEntity;

// The entity with number n, or null when n is negative, beyond the last entity, or there
// is no host.
IEntity* TQGetEntityByNumber(IDemoHost* host, int n);
// Every entity in number order (empty without a host): one walk, where asking for each
// number in turn would walk the demo once per entity.
std::vector<IEntity*> TQListEntities(IDemoHost* host);
// Whether entity is one of the demo's entities now.
bool TQIsEntityOfDemo(IDemoHost* host, const IEntity* entity);

} // namespace Tolvark::DemoSys
