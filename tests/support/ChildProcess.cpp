/*
 * Runs a callback in a forked child and turns its outcome into an exit status, and runs shell
 * commands through popen, collecting their output and exit status.
 */
#include "support/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

pid_t StartChild(const std::function<bool()>& work) {
    // Flushing stdio before fork keeps pending output from being written again by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    return child;
}

int WaitForChild(pid_t child) {
    if (child < 0)
        return -1;
    int status = 0;
    // A wait interrupted by a signal is retried.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunInChild(const std::function<bool()>& work) {
    return WaitForChild(StartChild(work));
}

CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
