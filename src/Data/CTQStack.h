#pragma once
#include "Data/CTQArray.h"
#include "Data/Exceptions/CTQException.h"

namespace Tolvark::Data {

template <class T, class C = CTQArray<T>> class CTQStack {
public:
    void Push(const T& item) { m_items.Add(item); }
    // Removes the top element; an empty stack is a fatal protocol error.
    void Pop()
    {
        if (m_items.IsEmpty()) throw Exceptions::CTQException("FATAL: A stack underflow occurred!");
        m_items.RemoveLast();
    }
    T& Top() { return Checked().Last(); }
    const T& Top() const { return const_cast<CTQStack*>(this)->Checked().Last(); }
    unsigned Size() const { return m_items.Size(); }
    bool IsEmpty() const { return m_items.IsEmpty(); }
    void Clear() { m_items.Clear(); }
    // Element i counted from the bottom.
    const T& operator[](unsigned i) const { return m_items[i]; }

private:
    C& Checked()
    {
        if (m_items.IsEmpty()) throw Exceptions::CTQException("FATAL: A stack underflow occurred!");
        return m_items;
    }
    C m_items;
};

} // namespace Tolvark::Data
