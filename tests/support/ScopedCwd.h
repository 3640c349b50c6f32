#pragma once
#include "support/TempDir.h"

#include <filesystem>

namespace pallomir::test {

// Works in a fresh directory for the scope's lifetime. Logs opened before are closed so
// they reopen in the new directory, which lets a test check exactly what it wrote.
template <class Log> class ScopedCwd {
public:
    ScopedCwd() : m_previous(std::filesystem::current_path())
    {
        Log::Instance().CloseAll();
        std::filesystem::current_path(m_dir.path());
    }
    ~ScopedCwd()
    {
        Log::Instance().CloseAll();
        std::filesystem::current_path(m_previous);
    }

private:
    TempDir m_dir;
    std::filesystem::path m_previous;
};

} // namespace pallomir::test
