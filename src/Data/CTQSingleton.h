#pragma once
// One process-wide instance per class, found through the singleton registry so that the
// player and its plug-ins share it. n = 0: a static instance that lives until exit;
// n = 1: made on the heap on first use and released explicitly with Release().
#include "Data/ISingleton.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace Tolvark::Common {

namespace detail {
// The demangled class name, stable across modules built with the same compiler.
template <class T> const char* SingletonName()
{
    static const std::string name = [] {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && demangled ? std::string(demangled.get()) : std::string(typeid(T).name());
    }();
    return name.c_str();
}
} // namespace detail

template <class T, int n = 0> class CTQSingleton : public ISingleton {
public:
    static T& Instance()
    {
        SingletonRegistry& registry = TQGetSingletonRegistry();
        const auto it = registry.find(detail::SingletonName<T>());
        if (it != registry.end()) return *static_cast<T*>(it->second);
        T* own = Create();
        registry[detail::SingletonName<T>()] = own;
        return *own;
    }

    // Destroys a heap instance (n = 1); the next Instance() makes a new one.
    static void Release()
    {
        static_assert(n == 1, "only heap singletons are released");
        HeapSlot().reset();
    }

    static const char* ClassName() { return detail::SingletonName<T>(); }

protected:
    CTQSingleton() = default;
    ~CTQSingleton() override
    {
        SingletonRegistry& registry = TQGetSingletonRegistry();
        const auto it = registry.find(detail::SingletonName<T>());
        if (it != registry.end() && it->second == this) registry.erase(it);
    }

private:
    static T* Create()
    {
        if constexpr (n == 0) {
            static T instance;
            return &instance;
        } else {
            HeapSlot().reset(new T());
            return HeapSlot().get();
        }
    }
    static std::unique_ptr<T>& HeapSlot()
    {
        static std::unique_ptr<T> slot;
        return slot;
    }
};

} // namespace Tolvark::Common
