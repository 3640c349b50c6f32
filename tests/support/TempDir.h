#pragma once
#include <filesystem>
#include <string>

namespace pallomir::test {

// A fresh directory under the system temporary folder, removed on destruction.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pallomir");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Absolute path of a file in the source tree.
std::filesystem::path SourcePath(const std::string& relative);

// Absolute path of a file below the repository's test data folder, tests/data.
std::filesystem::path TestDataPath(const std::string& relative);

// The whole content of a file, or an empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace pallomir::test
