#include "shell/web_view.hpp"

#include <array>
#include <string_view>

#include "shell/injected_scripts.hpp"
#include "shell/quit_signals.hpp"
#include "shell_api/service.hpp"

namespace morvel::shell {
namespace {

// Storage features the store needs: the storage manager, the origin-private file
// system with its access handles (this WebKit refuses the synchronous ones), Web Locks.
constexpr std::array<std::string_view, 4> kEnabledFeatures = {"StorageAPI", "FileSystem", "AccessHandle",
                                                              "WebLocksAPI"};

bool is_blank(std::string_view uri) { return uri.empty() || uri == "about:blank"; }

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view uri = target ? target : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_our_page(target) || is_blank(uri) || uri == "about:srcdoc"))
    return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && is_blank(uri)) return FALSE;
  if (is_web_address(uri) && webkit_navigation_action_is_user_gesture(action)) open_with_default_program(target);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A print the page asked for (window.print()), run once the page has its answer.
struct PendingPrint {
  WebKitPrintOperation* operation;
  WebKitWebView* view;
  GtkWidget* window;  // the print window, closed when printing ends; null for the main view
};

gboolean run_print_dialog(gpointer data) {
  auto* pending = static_cast<PendingPrint*>(data);
  // Printing goes on in the background after the dialog and "finished" closes
  // the window (the handler goes with the window should the user close it first).
  if (pending->window)
    g_signal_connect_object(pending->operation, "finished", G_CALLBACK(gtk_widget_destroy), pending->window,
                            G_CONNECT_SWAPPED);
  GtkWidget* top = pending->window ? pending->window : gtk_widget_get_toplevel(GTK_WIDGET(pending->view));
  auto response = webkit_print_operation_run_dialog(pending->operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  if (pending->window) {
    g_object_remove_weak_pointer(G_OBJECT(pending->window), reinterpret_cast<gpointer*>(&pending->window));
    // A cancelled dialog prints nothing: the window goes now.
    if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) gtk_widget_destroy(pending->window);
  }
  g_object_unref(pending->operation);
  g_object_unref(pending->view);
  delete pending;
  return G_SOURCE_REMOVE;
}

// WebKit would run the print dialog inside the page's own call, holding the page
// process (the main page's too, since the print window shares it) until the dialog
// closes. Answer the page at once and show the dialog from the main loop instead.
gboolean print_later(WebKitWebView* view, WebKitPrintOperation* operation, gpointer window) {
  auto* pending = new PendingPrint{WEBKIT_PRINT_OPERATION(g_object_ref(operation)), WEBKIT_WEB_VIEW(g_object_ref(view)),
                                   static_cast<GtkWidget*>(window)};
  // The window may be closed before the dialog shows or while it is up.
  if (pending->window)
    g_object_add_weak_pointer(G_OBJECT(pending->window), reinterpret_cast<gpointer*>(&pending->window));
  g_idle_add(run_print_dialog, pending);
  return TRUE;
}

GtkWidget* create_blank_window(WebKitWebView* opener, WebKitNavigationAction* action, gpointer parent) {
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!is_blank(target ? target : "")) return nullptr;
  // Its own, empty content manager: no injected script and no handler reach it.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "user-content-manager",
                                            content, "settings", webkit_web_view_get_settings(opener), nullptr));
  g_object_unref(content);
  lock_navigation(view);
  allow_blank_windows(view, static_cast<GtkWindow*>(parent));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_transient_for(GTK_WINDOW(window), static_cast<GtkWindow*>(parent));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_bind_property(view, "title", window, "title", G_BINDING_DEFAULT);
  g_signal_connect_swapped(view, "ready-to-show", G_CALLBACK(gtk_widget_show_all), window);
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(view, "print", G_CALLBACK(print_later), window);
  return GTK_WIDGET(view);
}

}  // namespace

void allow_blank_windows(WebKitWebView* web_view, GtkWindow* parent) {
  g_signal_connect(web_view, "create", G_CALLBACK(create_blank_window), parent);
}

void print_without_holding_the_page(WebKitWebView* web_view) {
  g_signal_connect(web_view, "print", G_CALLBACK(print_later), nullptr);
}

bool is_web_address(std::string_view uri) { return uri.starts_with("https://") || uri.starts_with("http://"); }

bool is_our_page(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return u.starts_with(kPageOrigin) && u.size() > kPageOrigin.size() && u[kPageOrigin.size()] == '/';
}

WebKitUserContentManager* make_content_manager(const std::vector<std::string>& page_scripts) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string origin_pattern = std::string(kPageOrigin) + "/*";
  const gchar* allow[] = {origin_pattern.c_str(), nullptr};
  for (const auto& source : page_scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  WebKitUserScript* bridge = webkit_user_script_new_for_world(
      isolated_bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, std::string(kBridgeWorld).c_str(), allow, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  return content;
}

WebKitSettings* make_settings() {
  WebKitSettings* settings = webkit_settings_new();
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view id = webkit_feature_get_identifier(feature);
    for (auto wanted : kEnabledFeatures)
      if (id == wanted) webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The sync-code scanner's camera; each request still needs the host's yes.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  return settings;
}

void lock_navigation(WebKitWebView* web_view) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
}

}  // namespace morvel::shell
