#pragma once

#include <sys/types.h>
#include <functional>
#include <string>

// Runs work in a forked child process, as a second program would, and returns its exit status
// (0 when work returned true, 1 when it returned false, -1 when the child did not exit
// normally). The child leaves with _exit, so the test program's state is not torn down twice.
int RunInChild(const std::function<bool()>& work);

// Starts work in a forked child and returns its process id without waiting.
pid_t StartChild(const std::function<bool()>& work);

// Waits for a child started by StartChild; the same status as RunInChild.
int WaitForChild(pid_t child);

// What a shell command wrote to its standard output, and its exit status (-1 when it did not
// exit normally or could not be started).
struct CommandRun {
    int exitCode = -1;
    std::string out;
};

// Runs a command line through the shell and waits for it to end.
CommandRun RunCommand(const std::string& command);
