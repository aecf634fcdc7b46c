#pragma once
// The window's frame the GTK way: content from the top edge, a zero-height title bar
// that keeps frame and resize edges, and transparent window buttons over the page's
// top-left corner.
#include <gtk/gtk.h>

#include "shell/app_context.hpp"

namespace morvel::shell {

// `content` fills the window; the window buttons float above its top strip.
void dress_window(GtkWindow* window, GtkWidget* content, const WindowSettings& settings, const AppContext& context);

// A note at the bottom of a dressed window that the program is saving before it goes.
void show_saving_notice(GtkWindow* window, bool shown);
// The same note says for a few seconds that the last change is saved after all.
void show_saved_notice(GtkWindow* window);

// The overlay of a dressed window, over whose content notes and questions are drawn; null otherwise.
GtkOverlay* window_overlay(GtkWindow* window);

}  // namespace morvel::shell
