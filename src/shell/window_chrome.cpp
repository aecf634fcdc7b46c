#include "shell/window_chrome.h"

#include <array>
#include <string_view>

#include "embed/resolve.h"

namespace morvel::shell {
namespace {

constexpr int kStripHeight = 38;

constexpr const char* kCss = R"CSS(
.morvel-empty-titlebar { min-height: 0; padding: 0; margin: 0; border: none; background: none; box-shadow: none; }
headerbar.morvel-buttons { background: transparent; background-image: none; border: none; box-shadow: none;
  min-height: 38px; padding: 0 6px; }
headerbar.morvel-buttons button { margin: 0 1px; }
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
// pick the size they draw. GDK leaves out the sizes that would pass its limit on the
// window's icon property (the 512 px mark); launchers have that one from the icon theme.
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

}  // namespace

void dress_window(GtkWindow* window, GtkWidget* content, const WindowSettings& settings,
                  const AppContext& context) {
  install_css();
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, settings.width, settings.height);
  gtk_window_set_resizable(window, settings.resizable);
  // The minimum is the content's: GTK adds the client-side frame when it tells the
  // window manager (minimum size hints on the window would count the frame in).
  gtk_widget_set_size_request(content, settings.min_width, settings.min_height);

  if (GList* icons = shipped_icons(context.files)) {
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
  } else {
    // A page without the picture files (a test page) gets the drawn mark.
    GBytes* pixels = g_bytes_new(context.default_icon.data(), context.default_icon.size());
    GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize,
                                                kIconSize * 4);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
    g_bytes_unref(pixels);
  }

  if (!settings.overlay_title_bar) {
    gtk_container_add(GTK_CONTAINER(window), content);
    return;
  }
  // A hidden title bar: the window keeps its client-side frame and resize edges, and
  // the content starts at the top edge.
  GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(empty), "morvel-empty-titlebar");
  gtk_widget_set_no_show_all(empty, TRUE);
  gtk_window_set_titlebar(window, empty);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), content);
  GtkWidget* buttons = gtk_header_bar_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(buttons), "morvel-buttons");
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(buttons), TRUE);
  // The buttons sit at the left, where the page leaves room for them.
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(buttons), "close,minimize,maximize:");
  if (settings.hidden_title) gtk_header_bar_set_custom_title(GTK_HEADER_BAR(buttons), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  gtk_widget_set_halign(buttons, GTK_ALIGN_START);
  gtk_widget_set_valign(buttons, GTK_ALIGN_START);
  gtk_widget_set_size_request(buttons, -1, kStripHeight);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), buttons);
  gtk_container_add(GTK_CONTAINER(window), overlay);
}

}  // namespace morvel::shell
