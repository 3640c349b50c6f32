#pragma once
// A registry of named resources, ordered by name (exact byte order, so names that differ
// only in letter case are different entries), with a running total of their size
// estimates. The manager owns what is registered in it.
#include "Data/CTQString.h"
#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace quarn {

template <class R> class RessourceManager {
public:
    using Name = Tolvark::Data::CTQString;

    RessourceManager() = default;
    RessourceManager(const RessourceManager&) = delete;
    RessourceManager& operator=(const RessourceManager&) = delete;
    virtual ~RessourceManager() = default;

    // Takes the resource. A taken name keeps its entry unless replace is set, in which case
    // the old resource is unloaded and dropped. Returns the resource now registered under
    // the name (the existing one when it stayed).
    virtual R* RegisterRessource(std::unique_ptr<R> ressource, bool replace)
    {
        if (!ressource) return nullptr;
        const std::string key = ressource->GetName().Str();
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            if (!replace) return it->second.object.get();
            std::unique_ptr<R> old = Take(it);
            old->Unload();
        }
        const std::uint64_t size = ressource->GetSize();
        m_uTotalSize += size;
        R* raw = ressource.get();
        m_entries.emplace(key, Entry{std::move(ressource), size});
        return raw;
    }

    // Unloads the resource and hands it back to the caller; its entry goes.
    virtual std::unique_ptr<R> UnregisterRessource(R* ressource)
    {
        auto it = ressource ? m_entries.find(ressource->GetName().Str()) : m_entries.end();
        if (it == m_entries.end() || it->second.object.get() != ressource)
            throw Tolvark::Data::Exceptions::CTQException(
                Name::Format("[quarn]: Tried to unregister unknown Ressource: %o",
                             ressource ? ressource->GetName() : Name()));
        std::unique_ptr<R> owned = Take(it);
        owned->Unload();
        return owned;
    }

    // True when the name is registered afterwards.
    virtual bool RequestRessource(const Name& name) = 0;

    // The resource, or null (logged) when the name is unknown.
    virtual R* GetRessource(const Name& name)
    {
        auto it = m_entries.find(name.Str());
        if (it != m_entries.end()) return it->second.object.get();
        Tolvark::IO::TQLogErrorNoThrow("[quarn]: Requested unknown Ressource: " + name.Str() + ".\r\n");
        return nullptr;
    }

    virtual void RemoveRessource(const Name& name)
    {
        auto it = m_entries.find(name.Str());
        if (it == m_entries.end()) return;
        Take(it)->Unload();
    }

    // Unloads and deletes every resource. The entries go too: a name whose object is gone
    // must not look registered.
    virtual void ClearAll()
    {
        for (auto& entry : m_entries)
            entry.second.object->Unload();
        m_entries.clear();
        m_uTotalSize = 0;
    }

    virtual void LoadAll()
    {
        for (auto& entry : m_entries)
            entry.second.object->Load();
    }

    virtual void UnloadAll()
    {
        for (auto& entry : m_entries)
            entry.second.object->Unload();
    }

    // The base name when free, else the first free one of base2, base3, ...
    Name MakeFreeName(const Name& base) const
    {
        if (!HasRessource(base)) return base;
        for (int counter = 2;; ++counter) {
            Name candidate = Name::Format("%s%d", base, counter);
            if (!HasRessource(candidate)) return candidate;
        }
    }

    bool HasRessource(const Name& name) const { return m_entries.count(name.Str()) != 0; }
    // The resource, or null, without logging.
    R* FindRessource(const Name& name) const
    {
        auto it = m_entries.find(name.Str());
        return it == m_entries.end() ? nullptr : it->second.object.get();
    }
    std::size_t GetCount() const { return m_entries.size(); }
    std::uint64_t GetTotalSize() const { return m_uTotalSize; }

    // Visits every resource in name order.
    template <class F> void ForEach(F&& visit) const
    {
        for (const auto& entry : m_entries)
            visit(*entry.second.object);
    }

private:
    struct Entry {
        std::unique_ptr<R> object;
        std::uint64_t size = 0; // the estimate counted when it was registered
    };
    using Map = std::map<std::string, Entry, std::less<>>;

    std::unique_ptr<R> Take(typename Map::iterator it)
    {
        std::unique_ptr<R> owned = std::move(it->second.object);
        m_uTotalSize -= it->second.size;
        m_entries.erase(it);
        return owned;
    }

    Map m_entries;
    std::uint64_t m_uTotalSize = 0;
};

} // namespace quarn
