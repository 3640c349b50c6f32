#pragma once
// The sole owner of one object. Copying hands the ownership over: the source becomes
// empty. Containers of CTQSmartPtr therefore own their elements.
#include <type_traits>
#include <utility>

namespace Tolvark::Common {

template <class T> class CTQSmartPtr {
    template <class> friend class CTQSmartPtr;

public:
    // Knows how to delete the held object as its concrete class.
    class CHolder {
    public:
        virtual ~CHolder() = default;
        virtual void Delete() = 0;
        virtual bool Holds(const void* object) const = 0;
    };
    template <class U> class CActualHolder : public CHolder {
    public:
        explicit CActualHolder(U* object) : m_object(object) {}
        void Delete() override { delete m_object; }
        bool Holds(const void* object) const override { return object == m_object; }

    private:
        U* m_object;
    };

    CTQSmartPtr() = default;
    CTQSmartPtr(std::nullptr_t) {}
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    explicit CTQSmartPtr(U* object)
        : m_object(object), m_holder(object ? new CActualHolder<U>(object) : nullptr)
    {
    }
    // Ownership moves from the source, which is left empty.
    CTQSmartPtr(const CTQSmartPtr& other) : m_object(other.m_object), m_holder(other.m_holder)
    {
        other.m_object = nullptr;
        other.m_holder = nullptr;
    }
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    CTQSmartPtr(const CTQSmartPtr<U>& other) : m_object(other.m_object), m_holder(other.m_holder)
    {
        other.m_object = nullptr;
        other.m_holder = nullptr;
    }
    CTQSmartPtr& operator=(const CTQSmartPtr& other)
    {
        if (other.m_object == m_object) return *this; // already ours
        Reset();
        m_object = other.m_object;
        m_holder = other.m_holder;
        other.m_object = nullptr;
        other.m_holder = nullptr;
        return *this;
    }
    ~CTQSmartPtr() { Reset(); }

    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0> void Reset(U* object)
    {
        if (object == m_object) return;
        Reset();
        m_object = object;
        m_holder = object ? new CActualHolder<U>(object) : nullptr;
    }
    void Reset()
    {
        CHolder* holder = m_holder;
        m_object = nullptr;
        m_holder = nullptr;
        if (holder) {
            holder->Delete();
            delete holder;
        }
    }
    // Gives up ownership without deleting.
    T* Release()
    {
        T* object = m_object;
        delete m_holder;
        m_object = nullptr;
        m_holder = nullptr;
        return object;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool IsEmpty() const { return m_object == nullptr; }
    bool operator==(const CTQSmartPtr& other) const { return m_object == other.m_object; }

private:
    mutable T* m_object = nullptr;
    mutable CHolder* m_holder = nullptr;
};

} // namespace Tolvark::Common

namespace Tolvark::Common {

// Makes an object owned by a CTQSmartPtr from the start.
template <class T, class... A> CTQSmartPtr<T> TQMakeSmart(A&&... args)
{
    return CTQSmartPtr<T>(new T(std::forward<A>(args)...));
}

} // namespace Tolvark::Common
