#pragma once
// The window's frame the GTK way: content from the top edge, a zero-height title bar
// that keeps frame and resize edges, and transparent window buttons over the page's
// top-left corner.
#include <functional>

#include <gtk/gtk.h>

#include "shell/app_context.h"

namespace morvel::shell {

// `content` fills the window; the window buttons float above its top strip.
void dress_window(GtkWindow* window, GtkWidget* content, const WindowSettings& settings, const AppContext& context);

// A note at the bottom of a dressed window that the program is saving before it goes.
void show_saving_notice(GtkWindow* window, bool shown);

// Asks, over `parent`, whether to quit although the last change is not stored after
// `quiet_seconds` without progress; `answered` gets true for "Quit Anyway", false for
// keeping the program open (also when the box is closed). The box destroys itself once
// answered; destroying it first answers nothing.
GtkWidget* ask_to_quit_unsaved(GtkWindow* parent, long long quiet_seconds, std::function<void(bool quit)> answered);

}  // namespace morvel::shell
