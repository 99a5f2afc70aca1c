#pragma once

#include <sys/types.h>
#include <functional>

// Runs work in a forked child process, as a second program would, and returns its exit status
// (0 when work returned true, 1 when it returned false, -1 when the child did not exit
// normally). The child leaves with _exit, so the test program's state is not torn down twice.
int RunInChild(const std::function<bool()>& work);

// Starts work in a forked child and returns its process id without waiting.
pid_t StartChild(const std::function<bool()>& work);

// Waits for a child started by StartChild; the same status as RunInChild.
int WaitForChild(pid_t child);
