/*
 * Gives tests a scratch directory tied to an object's lifetime, paths into the source tree and
 * whole-file binary reads and writes. Without PALLOMIR_SOURCE_DIR, SourcePath returns its argument
 * unchanged, so it then depends on the current directory.
 */
#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pallomir::test {

TempDir::TempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = buf.data();
}

TempDir::~TempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::filesystem::path SourcePath(const std::string& relative)
{
#ifdef PALLOMIR_SOURCE_DIR
    return std::filesystem::path(PALLOMIR_SOURCE_DIR) / relative;
#else
    return relative;
#endif
}

std::filesystem::path TestDataPath(const std::string& relative)
{
    return SourcePath("tests/data") / relative;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace pallomir::test
