#include "shell/PlayerProcess.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pallomir::test {

std::string PlayerPath()
{
    return std::string(PALLOMIR_BINARY_DIR) + "/src/shell/pallomir";
}

PlayerResult RunPlayer(const std::vector<std::string>& args, const std::string& program)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    PlayerResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open("child.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("child.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile("child.out");
    result.err = ReadFile("child.err");
    return result;
}

} // namespace pallomir::test
