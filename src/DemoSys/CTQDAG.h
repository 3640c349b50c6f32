#pragma once
// A directed graph without cycles. It owns its vertices and edges, not their values. Ids
// only grow, so the vertex and edge arrays stay sorted by id as elements are appended.
#include "Data/CTQArray.h"
#include "DemoSys/TQInfoLog.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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
        auto owned = std::make_unique<CVertex>();
        owned->id = m_nextVertexId++;
        owned->value = value;
        owned->dag = this;
        CVertex* v = m_vertices.Add(std::move(owned));
        VertexAdded(v);
        return v;
    }

    void RemoveVertex(CVertex* v)
    {
        while (!v->outEdges.IsEmpty())
            RemoveEdge(v->outEdges.Last());
        while (!v->inEdges.IsEmpty())
            RemoveEdge(v->inEdges.Last());
        VertexRemoving(v);
        m_vertices.EraseById(v->id);
    }

    // Refuses (and logs) an edge that would close a cycle; its id stays used.
    bool AddEdge(CVertex* start, CVertex* end)
    {
        auto owned = std::make_unique<CEdge>();
        owned->start = start;
        owned->end = end;
        owned->id = m_nextEdgeId++;
        // The graph has no cycle yet, so the new edge closes one exactly when its start can
        // be reached from its end: a walk over that part only, however large the graph.
        if (Reaches(end, start)) {
            DemoSys::TQLogInfo(m_pLog, "AddEdge failed: DAG would be cyclic otherwise.\r\n");
            return false;
        }
        CEdge* e = m_edges.Add(std::move(owned));
        start->outEdges.Add(e);
        end->inEdges.Add(e);
        return true;
    }

    void RemoveEdge(CEdge* e)
    {
        EraseValue(e->start->outEdges, e);
        EraseValue(e->end->inEdges, e);
        m_edges.EraseById(e->id);
    }

    CEdge* FindEdge(CVertex* start, CVertex* end) const
    {
        for (CEdge* e : start->outEdges)
            if (e->end->id == end->id) return e;
        return nullptr;
    }

    bool IsAcyclic() const
    {
        for (CVertex* v : m_vertices.View())
            v->mark = v->inEdges.IsEmpty();
        for (;;) {
            bool all = true, progress = false;
            for (CVertex* v : m_vertices.View()) {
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
        if (m_vertices.View().IsEmpty()) return true;
        MarkComponent(m_vertices.View()[0]);
        for (CVertex* v : m_vertices.View())
            if (!v->mark) return false;
        return true;
    }

    // The update order: every vertex after all vertices its edges point to.
    virtual void BuildDFSArray()
    {
        m_DFSArray.Clear();
        for (CVertex* v : m_vertices.View())
            v->mark = false;
        for (CVertex* v : m_vertices.View())
            if (v->outEdges.IsEmpty()) Visit(v);
    }

    // Appends copies of source's vertices and edges (new ids) and empties source. Returns
    // the vertex made for track (a vertex of source), or null.
    CVertex* Merge(CTQDAG& source, CVertex* track = nullptr)
    {
        const unsigned k = m_vertices.View().Size();
        CVertex* tracked = nullptr;
        for (CVertex* v : source.m_vertices.View()) {
            CVertex* copy = AddVertex(v->value);
            if (v == track) tracked = copy;
        }
        const std::unordered_map<const CVertex*, unsigned> index = source.Indices();
        for (unsigned i = 0; i < source.m_vertices.View().Size(); ++i)
            for (CEdge* e : source.m_vertices.View()[i]->inEdges)
                AddEdge(m_vertices.View()[k + index.at(e->start)], m_vertices.View()[k + i]);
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
        for (CVertex* v : m_vertices.View())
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
        m_DFSArray.Clear();
        m_edges.Clear();
        m_vertices.Clear();
    }

public:
    const CTQArray<CEdge*>& GetEdges() const { return m_edges.View(); }
    const CTQArray<CVertex*>& GetVertices() const { return m_vertices.View(); }
    const CTQArray<CVertex*>& GetDFSArray() const { return m_DFSArray; }

protected:
    // Told of every vertex that joins the graph, and of every one about to leave it (not
    // when the graph as a whole is cleared: Clear is virtual for that).
    virtual void VertexAdded(CVertex*) {}
    virtual void VertexRemoving(CVertex*) {}

    IO::ILog* m_pLog = nullptr;

private:
    // Elements in id order (the order they were added in) with their owners beside them:
    // the array is what readers see, the owners delete the elements.
    template <class P> class COwnedList {
    public:
        P* Add(std::unique_ptr<P> item)
        {
            P* raw = item.get();
            m_view.Add(raw);
            m_owners.push_back(std::move(item));
            return raw;
        }
        void EraseById(int id)
        {
            auto& v = m_view.Items();
            auto it =
                std::lower_bound(v.begin(), v.end(), id, [](const P* p, int key) { return p->id < key; });
            if (it == v.end() || (*it)->id != id) return;
            const auto at = it - v.begin();
            v.erase(it);
            m_owners.erase(m_owners.begin() + at);
        }
        void Clear()
        {
            m_view.Clear();
            m_owners.clear();
        }
        const CTQArray<P*>& View() const { return m_view; }

    private:
        CTQArray<P*> m_view;
        std::vector<std::unique_ptr<P>> m_owners;
    };

    // Whether to can be reached from from along edge directions; visits only that part of
    // the graph.
    static bool Reaches(CVertex* from, const CVertex* to)
    {
        std::vector<CVertex*> pending{from};
        std::unordered_set<const CVertex*> seen{from};
        while (!pending.empty()) {
            CVertex* v = pending.back();
            pending.pop_back();
            if (v == to) return true;
            for (CEdge* e : v->outEdges)
                if (seen.insert(e->end).second) pending.push_back(e->end);
        }
        return false;
    }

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
        for (CVertex* v : m_vertices.View())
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
        for (unsigned i = 0; i < m_vertices.View().Size(); ++i)
            index[m_vertices.View()[i]] = i;
        return index;
    }

    template <class P> static void EraseValue(CTQArray<P*>& items, P* item)
    {
        auto& v = items.Items();
        auto it = std::find(v.begin(), v.end(), item);
        if (it != v.end()) v.erase(it);
    }

    COwnedList<CEdge> m_edges;
    COwnedList<CVertex> m_vertices;
    CTQArray<CVertex*> m_DFSArray;
    int m_nextVertexId = 0;
    int m_nextEdgeId = 0;
};

} // namespace Tolvark::Data
