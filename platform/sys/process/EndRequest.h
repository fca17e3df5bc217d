// A request from outside to end the program (SIGTERM: a desktop log-out, kill; SIGHUP: the
// terminal or session went away) comes to the program as a call on its UI thread, from its
// message loop, so that it can close as a person closes it. The signal handler itself only
// writes a byte to a pipe the loop watches.
#pragma once

#include <functional>

// From now on SIGTERM and SIGHUP call onEnd on the calling thread's message loop, once per
// arrival (signals that come while a call runs are one more call at most). Call it from the
// UI thread; a later call replaces the function. FALSE when the pipe or handlers cannot be set.
bool QCallOnEndRequest(std::function<void()> onEnd);
