// A stand-in for a file manager in the window tests: a small window whose whole area
// can be dragged, offering one file as text/uri-list (a file:// address), no more.
//   morvel-drag-source <file> <x> <y>
// Prints "drag-end" when a drag from it has ended, after "drag-failed" when no window
// took the drop.
#include <cstdio>
#include <cstdlib>

#include <gtk/gtk.h>

namespace {

gchar* dragged_uri = nullptr;

void give_uri(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gchar* uris[] = {dragged_uri, nullptr};
  gtk_selection_data_set_uris(data, uris);
}

gboolean failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  std::printf("drag-failed\n");
  std::fflush(stdout);
  return FALSE;
}

void ended(GtkWidget*, GdkDragContext*, gpointer) {
  std::printf("drag-end\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: morvel-drag-source <file> <x> <y>\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  dragged_uri = g_filename_to_uri(argv[1], nullptr, nullptr);
  if (!dragged_uri) return 2;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[2]), std::atoi(argv[3]));
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("export file"));
  gtk_container_add(GTK_CONTAINER(window), area);

  GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(give_uri), nullptr);
  g_signal_connect(area, "drag-failed", G_CALLBACK(failed), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(ended), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  std::printf("ready\n");
  std::fflush(stdout);
  gtk_main();
  return 0;
}
