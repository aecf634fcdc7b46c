// The web context: the page's storage in the program's data folder, how often the page
// process checks its memory, and the page scheme.
#include "shell/shell_app.hpp"

namespace morvel::shell {
namespace {

// How often the page process checks its memory use (WebKit's default is 30 s).
constexpr double kMemoryPollSeconds = 300;

}  // namespace

WebKitWebContext* ShellApp::web_context() {
  if (web_context_) return web_context_;
  // The page's storage (local storage, origin-private files) lives in the program's
  // own data folder, the same on every start.
  const std::string data = data_dir() + "/webview";
  gchar* cache = g_build_filename(g_get_user_cache_dir(), context_.config.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache, nullptr);
  g_free(cache);
  start_step("website data manager made");
  // The page process measures its memory by reading /proc/self/smaps on the main
  // thread. With a large library its heap spans some 10,000 mappings and each reading
  // stalls the page for up to about 100 ms: every 30 s by default, a hitch while scrolling.
  // One page in one window has no need to check that often.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                 "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  start_step("web context made");

  WebKitWebContext* web_context = web_context_;
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(
      web_context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) { static_cast<ShellApp*>(self)->serve(request); }, this,
      nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return web_context_;
}

}  // namespace morvel::shell
