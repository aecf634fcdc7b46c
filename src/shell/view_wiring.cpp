// A window and its web view: made, dressed, and wired to the bridge, the pointer, file
// drops, the page process and closing.
#include "shell/injected_scripts.hpp"
#include "shell/page_services.hpp"
#include "shell/rendering_mode.hpp"
#include "shell/shell_app.hpp"
#include "shell/web_view.hpp"
#include "shell/window_chrome.hpp"

namespace morvel::shell {
namespace {

// What a window's "destroy" handler needs; the view itself may be gone by then.
struct ClosingWindow {
  ShellApp* shell;
  std::string label;
};

}  // namespace

WebKitWebView* ShellApp::create_web_view(View& view) {
  WebKitUserContentManager* content = make_content_manager(context_.injected_scripts);
  const std::string handler(kMessageHandler);
  g_signal_connect(content, ("script-message-received::" + handler).c_str(), G_CALLBACK(on_script_message), &view);
  webkit_user_content_manager_register_script_message_handler_in_world(content, handler.c_str(),
                                                                       std::string(kBridgeWorld).c_str());

  start_step("content manager made");
  WebKitSettings* settings = make_settings();
  start_step("settings made");
  const RenderingChoice& rendering = rendering_choice();
  apply_rendering(settings, rendering);
  test_hooks::settings_made(settings);
  start_step("rendering " + std::string(rendering_name(rendering.rendering)) + " (" + rendering.reason + ")");
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(),
                                                "user-content-manager", content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  lock_navigation(web_view);
  allow_blank_windows(web_view, view.window);
  lend_page_services(web_view);
  print_without_holding_the_page(web_view);
  g_signal_connect(web_view, "button-press-event", G_CALLBACK(on_button_press), &view);
  g_signal_connect(web_view, "drag-data-received", G_CALLBACK(on_drag_data_received), &view);
  g_signal_connect(web_view, "drag-drop", G_CALLBACK(on_drag_drop), &view);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &view);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), this);
  test_hooks::web_view_made(web_view);
  return web_view;
}

gboolean ShellApp::on_button_press(GtkWidget*, GdkEventButton* event, gpointer view_ptr) {
  auto* view = static_cast<View*>(view_ptr);
  if (view->last_press) gdk_event_free(view->last_press);
  view->last_press = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  return FALSE;
}

// WebKit asks for a drag's data as soon as it first moves over the view, long before
// the user lets go, and may never see it dropped (taken back, Escape): the paths are
// only noted here. A drag begun in this program (the page's own, whose addresses its
// script chose) chooses no file: only the user's drag from another program does.
void ShellApp::on_drag_data_received(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint, guint,
                                     gpointer view_ptr) {
  if (gtk_drag_get_source_widget(drag)) return;
  auto* view = static_cast<View*>(view_ptr);
  if (view->drag != drag) {
    forget_drag(*view);
    view->drag = GDK_DRAG_CONTEXT(g_object_ref(drag));
  }
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(data)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  // WebKit asks once per kind of data the drag offers; the addresses are what count.
  if (!paths.empty() || !view->drag_paths) view->drag_paths = std::move(paths);
  if (view->drag_dropped) view->shell->announce_drop(*view);
}

// Runs before the web view hands the drop to the page; GTK sends a drop only where the
// page said it would take one. Returns FALSE so that the web view still takes it.
gboolean ShellApp::on_drag_drop(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint, gpointer view_ptr) {
  auto* view = static_cast<View*>(view_ptr);
  if (gtk_drag_get_source_widget(drag)) return FALSE;
  if (view->drag != drag) {
    forget_drag(*view);
    view->drag = GDK_DRAG_CONTEXT(g_object_ref(drag));
  }
  // The page's drop event places the drop in its own units, which zoom scales.
  const double zoom = webkit_web_view_get_zoom_level(view->web_view);
  const double scale = zoom > 0 ? zoom : 1;
  view->drag_dropped = FileDrop{{}, x / scale, y / scale};
  if (view->drag_paths) view->shell->announce_drop(*view);
  return FALSE;
}

void ShellApp::announce_drop(View& view) {
  FileDrop drop = std::move(*view.drag_dropped);
  drop.paths = std::move(*view.drag_paths);
  forget_drag(view);
  for (auto& listener : drop_listeners_) listener(view.label, drop);
}

void ShellApp::forget_drag(View& view) {
  if (view.drag) g_object_unref(view.drag);
  view.drag = nullptr;
  view.drag_paths.reset();
  view.drag_dropped.reset();
}

void ShellApp::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer view_ptr) {
  auto* view = static_cast<View*>(view_ptr);
  view->shell->on_page_process_ended(*view, reason);
}

void ShellApp::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  auto* self = static_cast<ShellApp*>(self_ptr);
  if (event == WEBKIT_LOAD_COMMITTED) self->start_step("page committed");
  if (event == WEBKIT_LOAD_FINISHED) self->network_watch_.arm();
}

std::optional<std::string> ShellApp::create_window(const WindowSettings& settings) {
  auto view = std::make_unique<View>();
  view->shell = this;
  view->label = settings.label;
  GtkWidget* window = gtk_application_window_new(app_);
  if (!window) return "the window could not be created";
  start_step("window made");
  view->window = GTK_WINDOW(window);
  view->web_view = create_web_view(*view);
  if (!view->web_view) return "the web view could not be created";
  dress_window(view->window, GTK_WIDGET(view->web_view), settings, context_);
  const std::string label = settings.label;
  g_signal_connect_data(
      window, "destroy", G_CALLBACK(on_window_destroyed), new ClosingWindow{this, label},
      [](gpointer closing, GClosure*) { delete static_cast<ClosingWindow*>(closing); }, GConnectFlags(0));
  // The ✕, the window manager's close and Alt+F4 all ask this; the window goes once the
  // page has stored what it still holds.
  g_signal_connect(window, "delete-event", G_CALLBACK(on_window_delete), this);
  start_step("web view made");
  WebKitWebView* web_view = view->web_view;
  view->start_address = std::string(kPageOrigin) + "/" + settings.url;
  const std::string address = view->start_address;
  views_[label] = std::move(view);
  webkit_web_view_load_uri(web_view, address.c_str());
  start_step("page asked for");
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(web_view));
  start_step("window shown");
  return std::nullopt;
}

void ShellApp::on_window_destroyed(GtkWidget*, gpointer closing_ptr) {
  const auto* closing = static_cast<ClosingWindow*>(closing_ptr);
  ShellApp* self = closing->shell;
  if (auto it = self->views_.find(closing->label); it != self->views_.end()) {
    self->page_gone(*it->second);
    if (it->second->last_press) gdk_event_free(it->second->last_press);
    forget_drag(*it->second);
    self->views_.erase(it);
  }
}

gboolean ShellApp::on_window_delete(GtkWidget* closing, GdkEvent*, gpointer self_ptr) {
  static_cast<ShellApp*>(self_ptr)->after_pages_saved([closing] { gtk_widget_destroy(closing); });
  return TRUE;
}

}  // namespace morvel::shell
