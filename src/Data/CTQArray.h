#pragma once
// Dynamic array of the base library. It never deletes what its elements point to:
// owners that store raw pointers delete them explicitly.
#include <cstddef>
#include <utility>
#include <vector>

namespace Tolvark::Data {

template <class T> class CTQArray {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    CTQArray() = default;
    CTQArray(std::initializer_list<T> items) : m_items(items) {}
    CTQArray(const CTQArray&) = default;
    CTQArray(CTQArray&&) noexcept = default;
    CTQArray& operator=(const CTQArray&) = default;
    CTQArray& operator=(CTQArray&&) noexcept = default;
    virtual ~CTQArray() = default;

    unsigned Size() const { return static_cast<unsigned>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    T& operator[](std::size_t index) { return m_items[index]; }
    const T& operator[](std::size_t index) const { return m_items[index]; }

    // Takes a const reference on purpose: elements with ownership-moving copies
    // (CTQSmartPtr) hand their object over exactly as an assignment would.
    void Add(const T& item) { m_items.push_back(item); }
    void Add(T&& item) { m_items.push_back(std::move(item)); }
    void InsertAt(std::size_t index, const T& item) { m_items.insert(m_items.begin() + index, item); }
    void RemoveAt(std::size_t index) { m_items.erase(m_items.begin() + index); }
    void RemoveLast() { m_items.pop_back(); }
    void Clear() { m_items.clear(); }
    void Reserve(std::size_t n) { m_items.reserve(n); }
    void Resize(std::size_t n) { m_items.resize(n); }

    T& Last() { return m_items.back(); }
    const T& Last() const { return m_items.back(); }

    // Index of the first element equal to item, or -1.
    int Find(const T& item) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item) return static_cast<int>(i);
        return -1;
    }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    std::vector<T>& Items() { return m_items; }
    const std::vector<T>& Items() const { return m_items; }

private:
    std::vector<T> m_items;
};

} // namespace Tolvark::Data
