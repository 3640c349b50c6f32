#pragma once
// A bound member function without arguments, used as change notification.

namespace Tolvark::Data {

class IMethodPtr {
public:
    virtual ~IMethodPtr() = default;
    virtual void operator()() = 0;
};

template <class T> class CTQMethodPtr : public IMethodPtr {
public:
    using Method = void (T::*)();
    CTQMethodPtr(T* object, Method method) : m_object(object), m_method(method) {}
    void operator()() override { (m_object->*m_method)(); }

private:
    T* m_object;
    Method m_method;
};

} // namespace Tolvark::Data
