#include "shell/web_view.h"

#include <array>
#include <string_view>

#include "shell/Service.h"
#include "shell/injected_scripts.h"

namespace morvel::shell {
namespace {

// Storage features the store needs: the storage manager, the origin-private file
// system with its access handles (this WebKit refuses the synchronous ones), Web Locks.
constexpr std::array<std::string_view, 4> kEnabledFeatures = {"StorageAPI", "FileSystem", "AccessHandle",
                                                              "WebLocksAPI"};

bool is_web_address(std::string_view uri) { return uri.starts_with("https://") || uri.starts_with("http://"); }

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view uri = target ? target : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_our_page(target) || uri == "about:blank" || uri == "about:srcdoc"))
    return FALSE;
  if (is_web_address(uri) && webkit_navigation_action_is_user_gesture(action))
    g_app_info_launch_default_for_uri(target, nullptr, nullptr);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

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

WebKitSettings* make_settings(bool console_to_stdout) {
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
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, console_to_stdout);
  return settings;
}

void lock_navigation(WebKitWebView* web_view) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
}

}  // namespace morvel::shell
