/*
 * Wraps std::map behind an interface that keeps reading and inserting apart. Indexing throws on a
 * missing key, Find returns null for it, and only Set and Insert add entries. KeyText serves the
 * exception message alone, turning the missing key into readable text.
 */
#pragma once
// Ordered map of the base library, iterated in ascending key order.
#include "Data/CTQLexicalCmp.h"
#include "Data/CTQString.h"
#include "Data/Exceptions/CTQException.h"

#include <map>
#include <string>
#include <type_traits>

namespace Tolvark::Data {

template <class K, class V> struct Pair {
    K key;
    V value;
};

namespace detail {
template <class K> std::string KeyText(const K& key)
{
    // Chosen at compile time by key type. Numbers go through std::to_string, so a char key 'A'
    // shows as 65; a key of an unlisted type shows as a question mark but still works in the map.
    if constexpr (std::is_convertible_v<K, const char*>)
        return key ? std::string(key) : std::string("<NULL>");
    else if constexpr (std::is_base_of_v<CTQString, K>)
        return key.Str();
    else if constexpr (std::is_arithmetic_v<K>)
        return std::to_string(key);
    else
        return "?";
}
} // namespace detail

// The default Less applies the key's own < operator. For const char* keys that would order
// addresses, so such a map needs CTQLexicalCmp to find a key by its characters.
template <class K, class V, class Cmp = Less<K>> class CTQMap {
public:
    using Storage = std::map<K, V, Cmp>;
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    virtual ~CTQMap() = default;

    // Lookup of a key that must exist.
    V& operator[](const K& key)
    {
        auto it = m_items.find(key);
        if (it == m_items.end())
            throw Exceptions::CTQException(
                CTQString::Format("TQMap: Error looking up key '%s'!", detail::KeyText(key)));
        return it->second;
    }

    // Inserts or replaces.
    void Set(const K& key, const V& value) { m_items.insert_or_assign(key, value); }
    // Inserts when absent; returns false when the key was already there.
    bool Insert(const K& key, const V& value) { return m_items.emplace(key, value).second; }
    // The pointer stays valid while other entries come and go, until this entry is removed or the
    // map is cleared.
    V* Find(const K& key)
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : &it->second;
    }
    bool Contains(const K& key) const { return m_items.count(key) != 0; }
    bool Remove(const K& key) { return m_items.erase(key) != 0; }
    void Clear() { m_items.clear(); }
    unsigned Size() const { return static_cast<unsigned>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    Storage m_items;
};

} // namespace Tolvark::Data
