#pragma once
// A directed graph without cycles. It owns its vertices and edges, not their values. Ids
// only grow, so the vertex and edge arrays stay sorted by id as elements are appended.
#include "Data/CTQArray.h"
#include "DemoSys/TQInfoLog.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Tolvark::Data {

template <class T> class CTQDAG {
public:
    class CEdge;
    class CVertex {
    public:
        int id = 0;
        T value{};
        CTQArray<CEdge*> inEdges;  // edges ending here, in insertion order
        CTQArray<CEdge*> outEdges; // edges starting here, in insertion order
        CTQDAG* dag = nullptr;

    private:
        friend class CTQDAG;
        mutable bool mark = false;
    };
    class CEdge {
    public:
        CVertex* start = nullptr;
        CVertex* end = nullptr;
        int id = 0;
    };

    CTQDAG() = default;
    CTQDAG(const CTQDAG&) = delete;
    CTQDAG& operator=(const CTQDAG&) = delete;
    virtual ~CTQDAG() { ClearGraph(); }

    // The log that receives the graph's information lines (the process log when null).
    void SetLog(IO::ILog* log) { m_pLog = log; }
    IO::ILog* GetLog() const { return m_pLog; }

    CVertex* AddVertex(T value)
    {
        auto* v = new CVertex();
        v->id = m_nextVertexId++;
        v->value = value;
        v->dag = this;
        m_vertices.Add(v);
        return v;
    }

    void RemoveVertex(CVertex* v)
    {
        while (!v->outEdges.IsEmpty())
            RemoveEdge(v->outEdges.Last());
        while (!v->inEdges.IsEmpty())
            RemoveEdge(v->inEdges.Last());
        EraseById(m_vertices, v->id);
        delete v;
    }

    // Refuses (and logs) an edge that would close a cycle; its id stays used.
    bool AddEdge(CVertex* start, CVertex* end)
    {
        auto* e = new CEdge();
        e->start = start;
        e->end = end;
        e->id = m_nextEdgeId++;
        m_edges.Add(e);
        start->outEdges.Add(e);
        end->inEdges.Add(e);
        if (IsAcyclic()) return true;
        m_edges.RemoveLast();
        start->outEdges.RemoveLast();
        end->inEdges.RemoveLast();
        delete e;
        DemoSys::TQLogInfo(m_pLog, "AddEdge failed: DAG would be cyclic otherwise.\r\n");
        return false;
    }

    void RemoveEdge(CEdge* e)
    {
        EraseValue(e->start->outEdges, e);
        EraseValue(e->end->inEdges, e);
        EraseById(m_edges, e->id);
        delete e;
    }

    CEdge* FindEdge(CVertex* start, CVertex* end) const
    {
        for (CEdge* e : start->outEdges)
            if (e->end->id == end->id) return e;
        return nullptr;
    }

    bool IsAcyclic() const
    {
        for (CVertex* v : m_vertices)
            v->mark = v->inEdges.IsEmpty();
        for (;;) {
            bool all = true, progress = false;
            for (CVertex* v : m_vertices) {
                if (v->mark) continue;
                if (AllOutEdgesMarked(v)) {
                    v->mark = true;
                    progress = true;
                } else {
                    all = false;
                }
            }
            if (all) return true;
            if (!progress) return false;
        }
    }

    bool IsConnected() const
    {
        if (m_vertices.IsEmpty()) return true;
        MarkComponent(m_vertices[0]);
        for (CVertex* v : m_vertices)
            if (!v->mark) return false;
        return true;
    }

    // The update order: every vertex after all vertices its edges point to.
    virtual void BuildDFSArray()
    {
        m_DFSArray.Clear();
        for (CVertex* v : m_vertices)
            v->mark = false;
        for (CVertex* v : m_vertices)
            if (v->outEdges.IsEmpty()) Visit(v);
    }

    // Appends copies of source's vertices and edges (new ids) and empties source. Returns
    // the vertex made for track (a vertex of source), or null.
    CVertex* Merge(CTQDAG& source, CVertex* track = nullptr)
    {
        const unsigned k = m_vertices.Size();
        CVertex* tracked = nullptr;
        for (CVertex* v : source.m_vertices) {
            CVertex* copy = AddVertex(v->value);
            if (v == track) tracked = copy;
        }
        const std::unordered_map<const CVertex*, unsigned> index = source.Indices();
        for (unsigned i = 0; i < source.m_vertices.Size(); ++i)
            for (CEdge* e : source.m_vertices[i]->inEdges)
                AddEdge(m_vertices[k + index.at(e->start)], m_vertices[k + i]);
        source.Clear();
        return tracked;
    }

    // Moves the part connected to seed (edge directions ignored) into target, which must be
    // empty.
    void Split(CVertex* seed, CTQDAG& target)
    {
        MarkComponent(seed);
        std::vector<CVertex*> moved;
        std::unordered_map<const CVertex*, CVertex*> copies;
        for (CVertex* v : m_vertices)
            if (v->mark) {
                moved.push_back(v);
                copies[v] = target.AddVertex(v->value);
            }
        for (CVertex* v : moved)
            for (CEdge* e : v->inEdges)
                target.AddEdge(copies.at(e->start), copies.at(v));
        for (CVertex* v : moved)
            RemoveVertex(v);
    }

    virtual void Clear() { ClearGraph(); }

private:
    void ClearGraph()
    {
        for (CEdge* e : m_edges)
            delete e;
        for (CVertex* v : m_vertices)
            delete v;
        m_edges.Clear();
        m_vertices.Clear();
        m_DFSArray.Clear();
    }

public:
    const CTQArray<CEdge*>& GetEdges() const { return m_edges; }
    const CTQArray<CVertex*>& GetVertices() const { return m_vertices; }
    const CTQArray<CVertex*>& GetDFSArray() const { return m_DFSArray; }

protected:
    IO::ILog* m_pLog = nullptr;

private:
    static bool AllOutEdgesMarked(const CVertex* v)
    {
        for (const CEdge* e : v->outEdges)
            if (!e->end->mark) return false;
        return true;
    }

    // Marks everything reachable from seed in both directions (incoming edges first);
    // clears all other marks.
    void MarkComponent(CVertex* seed) const
    {
        for (CVertex* v : m_vertices)
            v->mark = false;
        std::vector<CVertex*> stack{seed};
        while (!stack.empty()) {
            CVertex* v = stack.back();
            stack.pop_back();
            if (v->mark) continue;
            v->mark = true;
            // Pushed in reverse so the first incoming edge is followed first.
            for (auto it = v->outEdges.Items().rbegin(); it != v->outEdges.Items().rend(); ++it)
                if (!(*it)->end->mark) stack.push_back((*it)->end);
            for (auto it = v->inEdges.Items().rbegin(); it != v->inEdges.Items().rend(); ++it)
                if (!(*it)->start->mark) stack.push_back((*it)->start);
        }
    }

    void Visit(CVertex* v)
    {
        if (v->mark) return;
        m_DFSArray.Add(v);
        v->mark = true;
        for (CEdge* e : v->inEdges)
            if (AllOutEdgesMarked(e->start)) Visit(e->start);
    }

    std::unordered_map<const CVertex*, unsigned> Indices() const
    {
        std::unordered_map<const CVertex*, unsigned> index;
        for (unsigned i = 0; i < m_vertices.Size(); ++i)
            index[m_vertices[i]] = i;
        return index;
    }

    template <class P> static void EraseById(CTQArray<P*>& items, int id)
    {
        auto& v = items.Items();
        auto it = std::lower_bound(v.begin(), v.end(), id, [](const P* p, int key) { return p->id < key; });
        if (it != v.end() && (*it)->id == id) v.erase(it);
    }

    template <class P> static void EraseValue(CTQArray<P*>& items, P* item)
    {
        auto& v = items.Items();
        auto it = std::find(v.begin(), v.end(), item);
        if (it != v.end()) v.erase(it);
    }

    CTQArray<CEdge*> m_edges;
    CTQArray<CVertex*> m_vertices;
    CTQArray<CVertex*> m_DFSArray;
    int m_nextVertexId = 0;
    int m_nextEdgeId = 0;
};

} // namespace Tolvark::Data
