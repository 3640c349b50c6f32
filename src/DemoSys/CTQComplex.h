#pragma once
// A named, connected graph of entities without cycles. Edges run from an animated entity
// to its controller and from a modifier that provides data to the one that takes it.
#include "Data/CTQString.h"
#include "DemoSys/CTQDAG.h"
#include "DemoSys/IEntity.h"
#include "Time/CTQGenInterval.h"

#include <memory>
#include <vector>

namespace Tolvark::DemoSys {

class CTQDemoIndex;
class CTQEntity;

class CTQComplex : public Data::CTQDAG<IEntity*> {
public:
    CTQComplex() = default;
    explicit CTQComplex(const Data::CTQString& name) : m_CName(name) {}
    ~CTQComplex() override;

    const Data::CTQString& GetName() const { return m_CName; }
    void SetName(const Data::CTQString& name);

    // Files the complex, its name and its vertices in the demo's index from now on, at
    // position (its place in the demo's array of complexes).
    void Attach(CTQDemoIndex* index, unsigned position);
    unsigned GetPosition() const { return m_uPosition; }

    // The first vertex whose entity bears the name (letter case ignored), or null.
    CVertex* FindVertex(const Data::CTQString& entityName) const;
    // The vertex holding entity, or null.
    CVertex* FindVertexOf(const IEntity* entity) const;

    // Updates the entities in update order for the sequencer item interval; with
    // modifiersOnly, controllers are skipped.
    void Update(const int* timeMs, const Time::CTQGenInterval<int>* interval, bool modifiersOnly);

    // Removes edge; answers true when the graph stays in one piece, otherwise moves the
    // end vertex's part into spare (a new, empty complex) and answers false.
    bool DeleteConnection(CEdge* edge, CTQComplex& spare);

    // Destroys every entity (failures are logged, the walk goes on) and clears the graph.
    void DestroyEntities();

    // Rebuilds the update order and the walk the frames use.
    void BuildDFSArray() override;
    // Deletes all vertices and edges; the walk becomes empty too.
    void Clear() override;

    // Logs the problems of the graph's bookkeeping; answers how many were found.
    int SanityCheck() const;

protected:
    void VertexAdded(CVertex* vertex) override;
    void VertexRemoving(CVertex* vertex) override;

private:
    // One entity of the update walk, with what the walk needs of it looked up once.
    struct Step {
        IEntity* entity;
        CTQEntity* common; // null for entities not built on CTQEntity
        bool modifier;
    };

    Data::CTQString m_CName;
    CTQDemoIndex* m_pIndex = nullptr;
    unsigned m_uPosition = 0;
    // A snapshot: an update keeps the walk it started with even if the graph changes.
    std::shared_ptr<const std::vector<Step>> m_walk = std::make_shared<const std::vector<Step>>();
};

} // namespace Tolvark::DemoSys
