/*
 * Produces a stripped copy of a program by running an external strip tool. TQStripCopy reserves a
 * temporary file, has Run start the tool with that file as output, and reads the result back into
 * memory; the program itself is only named as input.
 */
#include "TQStripCopy.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Tolvark::Tools {

namespace {

namespace fs = std::filesystem;

#ifdef PALLOMIR_STRIP
constexpr const char* kStrip = PALLOMIR_STRIP;
#else
// Without a configured path, posix_spawnp looks this name up in PATH.
constexpr const char* kStrip = "strip";
#endif

// A file name of our own below the temporary folder, removed again when this goes.
class TemporaryFile {
public:
    TemporaryFile()
    {
        std::string pattern = (fs::temp_directory_path() / "pallomir-strip-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) return;
        // Only the reserved name is needed, as the tool opens the file itself. If mkstemp fails,
        // m_path stays empty, which the caller tests and the destructor respects.
        close(fd);
        m_path = pattern;
    }
    ~TemporaryFile()
    {
        std::error_code ec;
        if (!m_path.empty()) fs::remove(m_path, ec);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Runs the program with the arguments and waits; the exit status, or -1 when it could not run.
int Run(const std::vector<std::string>& args)
{
    // The pointers borrow from args, which must stay unchanged until the spawn; the list must end
    // in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait, so EINTR just waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<std::vector<std::uint8_t>> TQStripCopy(const fs::path& program, std::string* error)
{
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    const TemporaryFile copy;
    if (copy.Path().empty())
        return fail(std::string("cannot create a temporary file: ") + std::strerror(errno));
    const int status = Run({kStrip, "--strip-all", "-o", copy.Path().string(), program.string()});
    if (status != 0)
        return fail(std::string(kStrip) + (status < 0 ? " could not be run" : " failed") + " on " +
                    program.string());
    std::ifstream in(copy.Path(), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading through buffer iterators does not mark the stream at its end, so !in means that the
    // open failed; the second test catches an empty result.
    if (!in || bytes.empty()) return fail("cannot read the stripped copy of " + program.string());
    return bytes;
}

} // namespace Tolvark::Tools
