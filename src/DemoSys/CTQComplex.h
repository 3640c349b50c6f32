#pragma once
// A named, connected graph of entities without cycles. Edges run from an animated entity
// to its controller and from a modifier that provides data to the one that takes it.
#include "Data/CTQString.h"
#include "DemoSys/CTQDAG.h"
#include "DemoSys/IEntity.h"
#include "Time/CTQGenInterval.h"

namespace Tolvark::DemoSys {

class CTQComplex : public Data::CTQDAG<IEntity*> {
public:
    CTQComplex() = default;
    explicit CTQComplex(const Data::CTQString& name) : m_CName(name) {}

    const Data::CTQString& GetName() const { return m_CName; }
    void SetName(const Data::CTQString& name) { m_CName = name; }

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

    // Logs the problems of the graph's bookkeeping; answers how many were found.
    int SanityCheck() const;

private:
    Data::CTQString m_CName;
};

} // namespace Tolvark::DemoSys
