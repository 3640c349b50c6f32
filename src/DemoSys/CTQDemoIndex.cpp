/*
 * Answers lookups from ordered maps, whose first entry is the one wanted. VertexAdded files a
 * vertex under name, type and entity with one shared key, and m_filed keeps the exact strings and
 * key used, so VertexRemoving can undo them even when the entity's name has changed since. Buckets
 * are dropped as soon as they are empty, because the lookups take begin() or rbegin() without
 * testing. Positions and ids must not change while filed, since they form the keys.
 */
#include "DemoSys/CTQDemoIndex.h"

#include "DemoSys/CTQEntity.h"
#include "DemoSys/IEntity.h"

#include <climits>
#include <cstring>
#include <vector>

namespace Tolvark::DemoSys {

CTQDemoIndex::~CTQDemoIndex()
{
    // Copied first: forgetting the watcher tells this index, which erases from the set.
    const std::vector<CTQEntity*> watched(m_watched.begin(), m_watched.end());
    m_watched.clear();
    for (CTQEntity* entity : watched)
        if (entity->GetWatcher() == this) entity->SetWatcher(nullptr);
}

void CTQDemoIndex::EntityRenamed(CTQEntity& entity)
{
    EntityRenamed(static_cast<const IEntity*>(&entity));
}

void CTQDemoIndex::EntityGone(CTQEntity& entity)
{
    m_watched.erase(&entity);
}

std::string CTQDemoIndex::Fold(const Data::CTQString& text)
{
    // Comparisons end at the first NUL, and fold A to Z alone.
    std::string folded(text.c_str(), std::strlen(text.c_str()));
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The vertex must sit in a CTQComplex, as the cast is not checked at run time. Position decides
// before id: {2, 9} sorts ahead of {3, 0}.
CTQDemoIndex::Key CTQDemoIndex::KeyOf(const CVertex* vertex)
{
    return {static_cast<const CTQComplex*>(vertex->dag)->GetPosition(), vertex->id};
}

void CTQDemoIndex::Erase(std::unordered_map<std::string, Vertices>& table, const std::string& name, Key key)
{
    auto it = table.find(name);
    if (it == table.end()) return;
    it->second.erase(key);
    if (it->second.empty()) table.erase(it);
}

void CTQDemoIndex::ComplexAdded(CTQComplex& complex)
{
    m_complexes[Fold(complex.GetName())][complex.GetPosition()] = &complex;
    m_numbers.Take(Fold(complex.GetName()));
}

// Called once the complex bears its new name: the old one is passed in to find the stale entry,
// while ComplexAdded reads the current name.
void CTQDemoIndex::ComplexRenamed(CTQComplex& complex, const Data::CTQString& oldName)
{
    const std::string old = Fold(oldName);
    if (auto it = m_complexes.find(old); it != m_complexes.end()) {
        it->second.erase(complex.GetPosition());
        if (it->second.empty()) m_complexes.erase(it);
    }
    m_numbers.Release(old);
    ComplexAdded(complex);
}

void CTQDemoIndex::ComplexRemoved(CTQComplex& complex)
{
    // VertexRemoving changes the index alone, so the complex's vertex list stays intact while it
    // is walked.
    for (CVertex* v : complex.GetVertices())
        VertexRemoving(v);
    const std::string name = Fold(complex.GetName());
    if (auto it = m_complexes.find(name); it != m_complexes.end()) {
        it->second.erase(complex.GetPosition());
        if (it->second.empty()) m_complexes.erase(it);
    }
    m_numbers.Release(name);
}

void CTQDemoIndex::VertexAdded(CTQComplex&, CVertex* vertex)
{
    Filed filed{Fold(vertex->value->GetName()), Fold(vertex->value->GetTypeName()), vertex->value,
                KeyOf(vertex)};
    m_byName[filed.name][filed.key] = vertex;
    m_byType[filed.type][filed.key] = vertex;
    m_byEntity[filed.entity][filed.key] = vertex;
    m_filed[vertex] = std::move(filed);
    // Entities not derived from CTQEntity fail the cast and are filed without a watcher. The
    // GetWatcher test avoids registering an entity again when it has several vertices.
    if (auto* common = dynamic_cast<CTQEntity*>(vertex->value); common && common->GetWatcher() != this) {
        common->SetWatcher(this);
        m_watched.insert(common);
    }
}

void CTQDemoIndex::VertexRemoving(CVertex* vertex)
{
    auto it = m_filed.find(vertex);
    if (it == m_filed.end()) return;
    const Filed& filed = it->second;
    Erase(m_byName, filed.name, filed.key);
    Erase(m_byType, filed.type, filed.key);
    if (auto e = m_byEntity.find(filed.entity); e != m_byEntity.end()) {
        e->second.erase(filed.key);
        if (e->second.empty()) m_byEntity.erase(e);
    }
    // Last, because filed refers into this element.
    m_filed.erase(it);
}

void CTQDemoIndex::EntityRenamed(const IEntity* entity)
{
    auto e = m_byEntity.find(entity);
    if (e == m_byEntity.end()) return;
    // The loop edits m_byName and m_filed, not the map it walks. The old name must be erased
    // before filed.name is overwritten, or its entry could not be found again.
    for (const auto& [key, vertex] : e->second) {
        Filed& filed = m_filed.at(vertex);
        Erase(m_byName, filed.name, key);
        filed.name = Fold(entity->GetName());
        m_byName[filed.name][key] = vertex;
    }
}

CTQComplex* CTQDemoIndex::FirstComplexNamed(const Data::CTQString& name) const
{
    auto it = m_complexes.find(Fold(name));
    return it == m_complexes.end() ? nullptr : it->second.begin()->second;
}

CTQComplex* CTQDemoIndex::LastComplexNamed(const Data::CTQString& name) const
{
    auto it = m_complexes.find(Fold(name));
    return it == m_complexes.end() ? nullptr : it->second.rbegin()->second;
}

// Does not reserve the number: it is taken when a complex of that name is reported, so two calls
// in a row give the same name.
Data::CTQString CTQDemoIndex::NewComplexName() const
{
    return Data::CTQString::Format("Complex %d", static_cast<int>(m_numbers.SmallestFree()));
}

CTQDemoIndex::CVertex* CTQDemoIndex::FirstVertexNamed(const Data::CTQString& entityName) const
{
    auto it = m_byName.find(Fold(entityName));
    return it == m_byName.end() ? nullptr : it->second.begin()->second;
}

CTQDemoIndex::CVertex* CTQDemoIndex::FirstVertexNamedIn(const CTQComplex& complex,
                                                        const Data::CTQString& entityName) const
{
    auto it = m_byName.find(Fold(entityName));
    if (it == m_byName.end()) return nullptr;
    // INT_MIN sorts ahead of the ids at this position. With keys {2, 7}, {3, 0}, {5, 1}, position
    // 3 lands on {3, 0}; position 4 lands on {5, 1}, which the next line rejects.
    auto at = it->second.lower_bound(Key{complex.GetPosition(), INT_MIN});
    return at != it->second.end() && at->first.first == complex.GetPosition() ? at->second : nullptr;
}

CTQDemoIndex::CVertex* CTQDemoIndex::FirstVertexOf(const IEntity* entity) const
{
    auto it = m_byEntity.find(entity);
    return it == m_byEntity.end() ? nullptr : it->second.begin()->second;
}

CTQDemoIndex::CVertex* CTQDemoIndex::FirstVertexOfType(const Data::CTQString& typeName) const
{
    auto it = m_byType.find(Fold(typeName));
    return it == m_byType.end() ? nullptr : it->second.begin()->second;
}

} // namespace Tolvark::DemoSys
