/* The baseline of the start-up benchmark: a bare GTK3 + WebKitGTK window whose
 * page sets its title from its first script. Prints "title <ms since 1970>"
 * when that title arrives, then stays open until killed (so its memory can be
 * read at rest).
 *   cc bare_window.c -o bare-window $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1) */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static void on_title(WebKitWebView *view, GParamSpec *spec, gpointer data) {
  (void)spec;
  (void)data;
  const char *title = webkit_web_view_get_title(view);
  if (title && strcmp(title, "ready") == 0) {
    printf("title %lld\n", (long long)(g_get_real_time() / 1000));
    fflush(stdout);
  }
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><html><body><script>document.title = 'ready';</script></body></html>",
                            "http://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
