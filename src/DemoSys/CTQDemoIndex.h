#pragma once
// The demo's lookup tables: complexes by name, entities by name, type and identity, and the
// numbers "Complex %d" has handed out. Each answers what a walk over the complexes in array
// order (and their vertices in order) would answer first, in logarithmic time, so that a
// command costs the same in a demo of ten entities and in one of ten thousand. The complexes
// report every change of their names and vertices; entities that are renamed while placed
// built on CTQEntity report their renames themselves; others are reported by whoever renames
// them (EntityRenamed).
#include "Data/CTQString.h"
#include "DemoSys/CTQComplex.h"
#include "DemoSys/CTQComplexNumbers.h"
#include "DemoSys/ITQEntityWatcher.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Tolvark::DemoSys {

class IEntity;

class CTQDemoIndex final : public ITQEntityWatcher {
public:
    using CVertex = CTQComplex::CVertex;

    CTQDemoIndex() = default;
    CTQDemoIndex(const CTQDemoIndex&) = delete;
    CTQDemoIndex& operator=(const CTQDemoIndex&) = delete;
    ~CTQDemoIndex();

    // Letter case folded the way every name comparison folds it.
    static std::string Fold(const Data::CTQString& text);

    // --- Reported by the complexes -------------------------------------------------------
    void ComplexAdded(CTQComplex& complex);
    void ComplexRenamed(CTQComplex& complex, const Data::CTQString& oldName);
    void ComplexRemoved(CTQComplex& complex);
    void VertexAdded(CTQComplex& complex, CVertex* vertex);
    void VertexRemoving(CVertex* vertex);
    // The entity's name changed; its vertices are filed under the new one.
    void EntityRenamed(const IEntity* entity);
    void EntityRenamed(CTQEntity& entity) override;
    void EntityGone(CTQEntity& entity) override;

    // --- Lookups ---------------------------------------------------------------------------
    CTQComplex* FirstComplexNamed(const Data::CTQString& name) const;
    CTQComplex* LastComplexNamed(const Data::CTQString& name) const;
    Data::CTQString NewComplexName() const;
    // The first vertex whose entity bears the name: over all complexes, or in one.
    CVertex* FirstVertexNamed(const Data::CTQString& entityName) const;
    CVertex* FirstVertexNamedIn(const CTQComplex& complex, const Data::CTQString& entityName) const;
    CVertex* FirstVertexOf(const IEntity* entity) const;
    CVertex* FirstVertexOfType(const Data::CTQString& typeName) const;

private:
    // Array position of the complex, then vertex id: the order of a walk.
    using Key = std::pair<unsigned, int>;
    using Vertices = std::map<Key, CVertex*>;
    struct Filed {
        std::string name;
        std::string type;
        const IEntity* entity;
        Key key;
    };

    static Key KeyOf(const CVertex* vertex);
    static void Erase(std::unordered_map<std::string, Vertices>& table, const std::string& name, Key key);

    std::unordered_map<std::string, std::map<unsigned, CTQComplex*>> m_complexes;
    CTQComplexNumbers m_numbers;
    std::unordered_map<std::string, Vertices> m_byName;
    std::unordered_map<std::string, Vertices> m_byType;
    std::unordered_map<const IEntity*, Vertices> m_byEntity;
    std::unordered_map<const CVertex*, Filed> m_filed;
    // The entities that report to this index: they forget it when it goes.
    std::unordered_set<CTQEntity*> m_watched;
};

} // namespace Tolvark::DemoSys
