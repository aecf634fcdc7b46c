/* A bare GTK3 + WebKitGTK window showing one small page: the baseline the
 * program's window is measured against. Built by bench/processMemory.ts. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
    "<!doctype html><title>bare</title><p>bare</p><script>document.title = 'ready';</script>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
