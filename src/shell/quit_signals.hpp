#pragma once
// SIGTERM, SIGHUP and SIGINT end the program the way a quit does. A shutdown, a logout
// or a terminal's Ctrl+C sends them to every process of the session or group at once,
// the web view's own processes among them, and the page can store nothing once its
// process is gone. So the signals are held back (blocked) from the start, in every
// thread and in the web view's processes, which inherit that; the main loop reads them.
#include <functional>

#include <glib.h>

namespace morvel::shell {

// Blocks the three signals in this thread, and so in every thread and process started
// from here on; a thread started before (by a library, as it loads) passes them on.
// Call it first in main.
void hold_quit_signals();

// Main thread: calls `on_signal` with each of the three signals as it comes, from the
// main loop. Gives the source's id, 0 when the signals cannot be read.
guint watch_quit_signals(std::function<void(int signal)> on_signal);

// Opens `uri` in the program the desktop chose for it, which must not inherit the
// held signals.
void open_with_default_program(const char* uri);

}  // namespace morvel::shell
