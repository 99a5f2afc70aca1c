#pragma once

#include <functional>

// Runs a piece of work on a thread of its own while the calling thread's event loop keeps
// running, as in a modal dialog's loop, and returns once the work has ended, raising whatever
// it raised. The window hands the long steps of a refresh aside this way: it repaints, answers
// the window manager and takes the user's commands while a download or a rebuild is on its
// way. Events that arrive meanwhile run inside the call, so whatever they start must not
// expect it to return first.
void RunWithEventsFlowing(const std::function<void()>& work);
