#include "shell/window_chrome.hpp"

#include <array>
#include <string_view>
#include <vector>

#include <gdk/gdkx.h>

#include "embed/resolve.hpp"

namespace morvel::shell {
namespace {

constexpr int kStripHeight = 38;
constexpr const char* kOverlayKey = "morvel-overlay";
constexpr const char* kSavingKey = "morvel-saving-notice";

constexpr const char* kCss = R"CSS(
.morvel-empty-titlebar { min-height: 0; padding: 0; margin: 0; border: none; background: none; box-shadow: none; }
headerbar.morvel-buttons { background: transparent; background-image: none; border: none; box-shadow: none;
  min-height: 38px; padding: 0 6px; }
headerbar.morvel-buttons button { margin: 0 1px; }
.morvel-saving { background: rgba(43, 38, 32, 0.92); color: #faf7f2; border-radius: 10px; padding: 10px 18px; }
)CSS";

void install_css() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// The product mark as the page ships it, smallest first: window managers and task bars
// pick the size they draw.
constexpr std::array<std::string_view, 5> kIconFiles = {"/favicon-16x16.png", "/favicon-32x32.png",
                                                        "/apple-touch-icon.png", "/android-chrome-192x192.png",
                                                        "/android-chrome-512x512.png"};

GList* shipped_icons(const embed::FileTable& files) {
  GList* icons = nullptr;
  for (auto name : kIconFiles) {
    auto file = embed::resolve(files, name);
    if (!file || file->path != name) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) continue;
    const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(file->bytes.data()),
                                              file->bytes.size(), nullptr);
    if (gdk_pixbuf_loader_close(loader, nullptr) && read)
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(icon));
    g_object_unref(loader);
  }
  return icons;
}

// GDK leaves out of the X window's icon property whatever passes 262,144 values, the
// 512 px mark among them; the property is written here whole once GTK has written its
// own. Other display servers take the icon from the installed theme.
void write_whole_icon_property(GtkWidget* widget, gpointer icons_ptr) {
  auto* icons = static_cast<GList*>(icons_ptr);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (!surface || !GDK_IS_X11_WINDOW(surface)) return;
  std::vector<gulong> data;
  for (GList* at = icons; at; at = at->next) {
    GdkPixbuf* icon = GDK_PIXBUF(at->data);
    GdkPixbuf* rgba =
        gdk_pixbuf_get_has_alpha(icon) ? GDK_PIXBUF(g_object_ref(icon)) : gdk_pixbuf_add_alpha(icon, FALSE, 0, 0, 0);
    const int width = gdk_pixbuf_get_width(rgba), height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
    data.push_back(width);
    data.push_back(height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const guchar* p = pixels + y * stride + x * 4;
        data.push_back((gulong{p[3]} << 24) | (gulong{p[0]} << 16) | (gulong{p[1]} << 8) | gulong{p[2]});
      }
    g_object_unref(rgba);
  }
  gdk_property_change(surface, gdk_atom_intern_static_string("_NET_WM_ICON"), gdk_atom_intern_static_string("CARDINAL"),
                      32, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(data.data()),
                      static_cast<gint>(data.size()));
}

}  // namespace

void dress_window(GtkWindow* window, GtkWidget* content, const WindowSettings& settings, const AppContext& context) {
  install_css();
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  gtk_window_set_resizable(window, settings.resizable);
  // The minimum is the content's: GTK adds the client-side frame when it tells the
  // window manager (minimum size hints on the window would count the frame in).
  gtk_widget_set_size_request(content, settings.min_width, settings.min_height);

  if (GList* icons = shipped_icons(context.files)) {
    gtk_window_set_icon_list(window, icons);
    g_signal_connect_data(
        window, "realize", G_CALLBACK(write_whole_icon_property), icons,
        [](gpointer list, GClosure*) { g_list_free_full(static_cast<GList*>(list), g_object_unref); }, G_CONNECT_AFTER);
  } else {
    // A page without the picture files (a test page) gets the drawn mark.
    GBytes* pixels = g_bytes_new(context.default_icon.data(), context.default_icon.size());
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
    g_bytes_unref(pixels);
  }

  // Over the content: the window buttons and the saving note.
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  gtk_container_add(GTK_CONTAINER(window), overlay);
  g_object_set_data(G_OBJECT(window), kOverlayKey, overlay);
  if (!settings.overlay_title_bar) return;

  // A hidden title bar: the window keeps its client-side frame and resize edges, and
  // the content starts at the top edge.
  GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(empty), "morvel-empty-titlebar");
  gtk_widget_set_no_show_all(empty, TRUE);
  gtk_window_set_titlebar(window, empty);

  GtkWidget* buttons = gtk_header_bar_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(buttons), "morvel-buttons");
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(buttons), TRUE);
  // The buttons sit at the left, where the page leaves room for them.
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(buttons), "close,minimize,maximize:");
  if (settings.hidden_title)
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(buttons), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  gtk_widget_set_halign(buttons, GTK_ALIGN_START);
  gtk_widget_set_valign(buttons, GTK_ALIGN_START);
  gtk_widget_set_size_request(buttons, -1, kStripHeight);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), buttons);
}

void show_saving_notice(GtkWindow* window, bool shown) {
  auto* overlay = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kOverlayKey));
  if (!overlay) return;
  auto* notice = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kSavingKey));
  if (!notice) {
    if (!shown) return;
    notice = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_style_context_add_class(gtk_widget_get_style_context(notice), "morvel-saving");
    GtkWidget* spinner = gtk_spinner_new();
    gtk_spinner_start(GTK_SPINNER(spinner));
    gtk_box_pack_start(GTK_BOX(notice), spinner, FALSE, FALSE, 0);
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_box_pack_start(GTK_BOX(notice), label, FALSE, FALSE, 0);
    g_object_set_data(G_OBJECT(notice), "spinner", spinner);
    g_object_set_data(G_OBJECT(notice), "label", label);
    gtk_widget_set_halign(notice, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(notice, GTK_ALIGN_END);
    gtk_widget_set_margin_bottom(notice, 32);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), notice);
    g_object_set_data(G_OBJECT(window), kSavingKey, notice);
  }
  // A note of "saved" still on its way out is taken over.
  g_object_set_data(G_OBJECT(notice), "saved", nullptr);
  gtk_label_set_text(GTK_LABEL(g_object_get_data(G_OBJECT(notice), "label")), "Saving your last change\u2026");
  gtk_widget_set_visible(notice, shown);
  if (shown) gtk_widget_show_all(notice);
}

void show_saved_notice(GtkWindow* window) {
  show_saving_notice(window, true);
  auto* notice = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kSavingKey));
  if (!notice) return;
  gtk_widget_hide(GTK_WIDGET(g_object_get_data(G_OBJECT(notice), "spinner")));
  gtk_label_set_text(GTK_LABEL(g_object_get_data(G_OBJECT(notice), "label")), "Your last change is saved");
  // Each showing has its own mark: one shown since (saving again) outlives this timer.
  static int showings = 0;
  struct Showing {
    GtkWidget* notice;
    gpointer mark;
  };
  auto* showing = new Showing{GTK_WIDGET(g_object_ref(notice)), GINT_TO_POINTER(++showings)};
  g_object_set_data(G_OBJECT(notice), "saved", showing->mark);
  g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, 4,
      [](gpointer showing_ptr) -> gboolean {
        auto* s = static_cast<Showing*>(showing_ptr);
        if (g_object_get_data(G_OBJECT(s->notice), "saved") == s->mark) gtk_widget_hide(s->notice);
        return G_SOURCE_REMOVE;
      },
      showing,
      [](gpointer showing_ptr) {
        auto* s = static_cast<Showing*>(showing_ptr);
        g_object_unref(s->notice);
        delete s;
      });
}

GtkOverlay* window_overlay(GtkWindow* window) {
  auto* overlay = g_object_get_data(G_OBJECT(window), kOverlayKey);
  return overlay ? GTK_OVERLAY(overlay) : nullptr;
}

}  // namespace morvel::shell
