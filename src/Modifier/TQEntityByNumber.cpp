/*
 * Finds, lists and checks the demo's entities by walking its complexes. Lookup and listing use the
 * same order, so index i of the list is entity number i. A null host gives null, an empty list or
 * false.
 */
#include "Modifier/TQEntityByNumber.h"

#include "DemoSys/CTQDemo.h"
#include "DemoSys/IDemoHost.h"

namespace Tolvark::DemoSys {

IEntity* TQGetEntityByNumber(IDemoHost* host, int n)
{
    if (!host || n < 0) return nullptr;
    for (const CTQComplex* complex : host->GetDemo().GetComplexes()) {
        const auto& vertices = complex->GetVertices();
        if (static_cast<unsigned>(n) < vertices.Size()) return vertices[static_cast<unsigned>(n)]->value;
        // Makes n relative to the next complex: with complexes of 3 and 4 vertices, number 5
        // becomes 2, the third vertex of the second.
        n -= static_cast<int>(vertices.Size());
    }
    return nullptr;
}

std::vector<IEntity*> TQListEntities(IDemoHost* host)
{
    std::vector<IEntity*> entities;
    if (!host) return entities;
    for (const CTQComplex* complex : host->GetDemo().GetComplexes())
        for (const auto* vertex : complex->GetVertices())
            entities.push_back(vertex->value);
    return entities;
}

bool TQIsEntityOfDemo(IDemoHost* host, const IEntity* entity)
{
    return host && entity && host->GetDemo().FindComplexOf(entity) != nullptr;
}

} // namespace Tolvark::DemoSys
