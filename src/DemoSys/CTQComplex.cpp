/*
 * Manages one graph of entities: its name and vertices, the update walk, the splitting of the
 * graph and a consistency check. While an index is attached, changes to the name or the vertices
 * are reported to it, and lookups ask it before falling back to a scan. Update() doesn't read the
 * graph but a list made by BuildDFSArray(), so a change of vertices takes effect there only after
 * the next build. Clear() empties graph and list together.
 */
#include "DemoSys/CTQComplex.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQDemoIndex.h"
#include "DemoSys/CTQEntity.h"

#include <string>
#include <utility>
#include <vector>

namespace Tolvark::DemoSys {

namespace {
const char* NameOf(const CTQComplex::CVertex* v)
{
    return v->value->GetName().c_str();
}
} // namespace

CTQComplex::~CTQComplex()
{
    // Reported from the destructor body, where the members and the base graph still exist for the
    // index to read.
    if (m_pIndex) m_pIndex->ComplexRemoved(*this);
}

void CTQComplex::SetName(const Data::CTQString& name)
{
    // The new name is in place before the index is told, and the old one goes along so that the
    // previous entry can be found.
    const Data::CTQString old = std::exchange(m_CName, name);
    if (m_pIndex) m_pIndex->ComplexRenamed(*this, old);
}

// The index must not be null. The complex is announced before its vertices; those already present
// are reported here, later ones by VertexAdded().
void CTQComplex::Attach(CTQDemoIndex* index, unsigned position)
{
    m_pIndex = index;
    m_uPosition = position;
    m_pIndex->ComplexAdded(*this);
    for (CVertex* v : GetVertices())
        m_pIndex->VertexAdded(*this, v);
}

void CTQComplex::VertexAdded(CVertex* vertex)
{
    if (m_pIndex) m_pIndex->VertexAdded(*this, vertex);
}

void CTQComplex::VertexRemoving(CVertex* vertex)
{
    if (m_pIndex) m_pIndex->VertexRemoving(vertex);
}

CTQComplex::CVertex* CTQComplex::FindVertex(const Data::CTQString& entityName) const
{
    // The index answers for this complex alone, so its result is final even when null.
    if (m_pIndex) return m_pIndex->FirstVertexNamedIn(*this, entityName);
    for (CVertex* v : GetVertices())
        if (v->value->GetName() == entityName) return v;
    return nullptr;
}

CTQComplex::CVertex* CTQComplex::FindVertexOf(const IEntity* entity) const
{
    if (m_pIndex) {
        // This lookup isn't limited to one complex. Null ends the search, but a vertex in another
        // complex doesn't rule out one here as well, so that case goes on to the scan.
        CVertex* first = m_pIndex->FirstVertexOf(entity);
        if (!first || first->dag == this) return first;
    }
    for (CVertex* v : GetVertices())
        if (v->value == entity) return v;
    return nullptr;
}

void CTQComplex::BuildDFSArray()
{
    // The base builds the order first, because the list below is filled from it.
    CTQDAG::BuildDFSArray();
    auto walk = std::make_shared<std::vector<Step>>();
    walk->reserve(GetDFSArray().Size());
    // The cast and the modifier test are done once per build, which spares Update() both on each
    // pass; the cast gives null for an entity that isn't a CTQEntity.
    for (const CVertex* v : GetDFSArray())
        walk->push_back(Step{v->value, dynamic_cast<CTQEntity*>(v->value), v->value->IsModifier()});
    // Replaces the pointer and leaves the old list unchanged, so an Update() in progress finishes
    // on the order it began with.
    m_walk = std::move(walk);
}

void CTQComplex::Clear()
{
    // The index has to hear of the vertices before CTQDAG::Clear() takes them away.
    if (m_pIndex)
        for (CVertex* v : GetVertices())
            m_pIndex->VertexRemoving(v);
    CTQDAG::Clear();
    // An empty list and not a null pointer, since Update() dereferences m_walk without a test.
    m_walk = std::make_shared<const std::vector<Step>>();
}

void CTQComplex::Update(const int* timeMs, const Time::CTQGenInterval<int>* interval, bool modifiersOnly)
{
    // Holding the snapshot: an entity's update cannot pull the order from under the walk.
    const std::shared_ptr<const std::vector<Step>> walk = m_walk;
    for (const Step& step : *walk) {
        // Set before the filter, so entities skipped by modifiersOnly still receive the interval.
        if (step.common) step.common->SetActiveInterval(interval);
        if (modifiersOnly && !step.modifier) continue;
        step.entity->Update(timeMs);
    }
}

// Returns true if the graph holds together without the edge, and leaves spare alone then.
// Otherwise the part at the edge's end moves into spare and the result is false. With edges A to
// B, A to C and C to B, removing A to B gives true; with A to B alone, B moves to spare.
bool CTQComplex::DeleteConnection(CEdge* edge, CTQComplex& spare)
{
    // Everything needed later is read from the edge now, as it isn't touched again after
    // RemoveEdge().
    CVertex* start = edge->start;
    CVertex* end = edge->end;
    const std::string startName = NameOf(start);
    IEntity* endEntity = end->value;
    const std::string endName = NameOf(end);
    const int endId = end->id;
    DemoSys::TQLogInfo(m_pLog, "In CTQComplex::DeleteConnection. About to delete connection from '" +
                                   startName + "' to '" + endName + "'.\r\n");
    RemoveEdge(edge);
    if (IsConnected()) {
        DemoSys::TQLogInfo(m_pLog, "Deleted connection to end-entity '" + endName + "' [" +
                                       std::to_string(endId) + "]. Still one DAG.\r\n");
        return true;
    }
    Split(end, spare);
    DemoSys::TQLogInfo(m_pLog, "Deleted connection from '" + startName + "' to entity '" + endName +
                                   "'. Created new complex '" + spare.GetName().Str() + "'.\r\n");
    DemoSys::TQLogInfo(m_pLog, std::string(endEntity->IsController() ? "Controller " : "Modifier ") +
                                   endName + " moved to new dag\r\n");
    return false;
}

void CTQComplex::DestroyEntities()
{
    for (CVertex* v : GetVertices()) {
        // Copied before Destroy(), so the handlers can still name the entity whatever state the
        // failure left it in.
        const std::string name = NameOf(v);
        // Caught for each entity, so that one failure doesn't keep the others from being destroyed
        // or the graph from being cleared.
        try {
            v->value->Destroy();
        } catch (const Data::Exceptions::CTQException& e) {
            TQLogError(m_pLog, "Error while destroying entity " + name + ":" + e.GetMessage() + "\r\n");
        } catch (...) {
            TQLogError(m_pLog, "Unknown error while destroying entity " + name + "\r\n");
        }
    }
    Clear();
}

// Checks that each edge is known at both of its ends, then compares the sizes. The result counts
// findings, not faulty vertices: an edge can add one for its start and one for its end. Nothing is
// changed, and nothing is logged when the count is 0.
int CTQComplex::SanityCheck() const
{
    int problems = 0;
    std::string text;
    auto problem = [&](const std::string& line) {
        // The heading is written with the first finding only.
        if (problems++ == 0) text += "[TQComplex Sanity check] Complex '" + m_CName.Str() + "'\r\n";
        text += line + "\r\n";
    };
    for (const CEdge* edge : GetEdges()) {
        const CVertex* s = edge->start;
        const CVertex* e = edge->end;
        const std::string S = NameOf(s), E = NameOf(e);
        if (s->outEdges.IsEmpty()) {
            problem("\tStartvertex '" + S + "' has outdegree of zero!");
        } else if (const CEdge* found = FindEdge(const_cast<CVertex*>(s), const_cast<CVertex*>(e)); !found) {
            problem("\tStartvertex '" + S + "' has no edge pointing to endvertex '" + E + "'!");
        } else if (found->end->value->GetName() != e->value->GetName()) {
            problem("\tStartvertex '" + S + "''s edge pointing to endvertex '" + E +
                    "' does really point to '" + NameOf(found->end) + "'.");
        }
        if (e->inEdges.IsEmpty()) {
            problem("\tEndvertex '" + E + "' has indegree of zero!");
        } else {
            const CEdge* back = nullptr;
            // Vertices are matched by id here and the names compared afterwards, which exposes two
            // vertices that share an id.
            for (const CEdge* in : e->inEdges)
                if (in->start->id == s->id) {
                    back = in;
                    break;
                }
            if (!back)
                problem("\tEndvertex '" + E + "' has no edge pointing to it from startvertex '" + S + "'!");
            else if (back->start->value->GetName() != s->value->GetName())
                problem("\tEndvertex '" + E + "''s edge pointing to it from startvertex '" + S +
                        "' does really point to it from '" + NameOf(back->start) + "'.");
        }
    }
    // Also reports a graph whose vertices changed without a new BuildDFSArray().
    if (GetDFSArray().Size() != GetVertices().Size())
        problem("DFSArray's size is not the size of vertices in the DAG!");
    // Equal numbers pass: three vertices with three edges are accepted, with four they are
    // reported.
    if (GetEdges().Size() > GetVertices().Size()) problem("DAG has more edges than vertices!");
    if (problems > 0) {
        text += "[Sanity check dump]\r\n";
        for (const CVertex* v : GetVertices())
            text += std::string(NameOf(v)) + "\r\n";
        text += "[End of Sanity Check dump]\r\n";
        TQLogInfo(m_pLog, text);
    }
    return problems;
}

} // namespace Tolvark::DemoSys
