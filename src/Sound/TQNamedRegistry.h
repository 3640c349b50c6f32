#pragma once
// Process-local named objects: the first Create of a name makes the object, later Creates
// and Opens of the same name reach the same one while anyone still holds it. When the last
// holder lets go, the name is free again, as with a closed kernel handle.
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Tolvark::Sound {

template <class T> class TQNamedRegistry {
public:
    // The living object of that name, or the one `make` returns; `existed` tells which.
    template <class Make>
    static std::shared_ptr<T> Create(const std::string& name, Make make, bool* existed = nullptr)
    {
        std::lock_guard guard(Mutex());
        if (auto found = Objects()[name].lock()) {
            if (existed) *existed = true;
            return found;
        }
        std::shared_ptr<T> made = make();
        Objects()[name] = made;
        if (existed) *existed = false;
        return made;
    }

    // Null when no object of that name lives.
    static std::shared_ptr<T> Open(const std::string& name)
    {
        std::lock_guard guard(Mutex());
        const auto it = Objects().find(name);
        if (it == Objects().end()) return nullptr;
        std::shared_ptr<T> found = it->second.lock();
        if (!found) Objects().erase(it);
        return found;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::map<std::string, std::weak_ptr<T>>& Objects()
    {
        static std::map<std::string, std::weak_ptr<T>> objects;
        return objects;
    }
};

} // namespace Tolvark::Sound
