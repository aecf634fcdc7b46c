// When the page's process or WebKit's network process ends on its own: the page and
// what it started are gone, and the view loads it again or shows the error page.
#include <cstdio>

#include "shell/shell_app.hpp"
#include "shell/web_view.hpp"

namespace morvel::shell {

void ShellApp::page_gone(View& view) {
  view.document.clear();
  events_.forget_window(view.label);
  for (auto& service : services_) service->on_page_gone(view.label);
}

void ShellApp::on_page_process_ended(View& view, WebKitWebProcessTerminationReason reason) {
  page_gone(view);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // our own doing
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
  const bool reload = view.recovery.should_reload(PageRecovery::Clock::now());
  if (reload)
    std::fprintf(stderr, "morvel: the page process %s; loading the page again\n", why);
  else
    std::fprintf(stderr, "morvel: the page process %s again; showing the error page\n", why);
  std::fflush(stderr);
  recover(view, reload);
}

void ShellApp::on_network_process_ended() {
  for (auto& [label, view] : views_) {
    // The error page, say, has nothing waiting on the network process.
    if (!is_our_page(webkit_web_view_get_uri(view->web_view))) continue;
    page_gone(*view);
    const bool reload = view->network_recovery.should_reload(PageRecovery::Clock::now());
    std::fprintf(stderr, "morvel: WebKit's network process ended; %s\n",
                 reload ? "loading the page again" : "it keeps ending, showing the error page");
    std::fflush(stderr);
    recover(*view, reload);
  }
}

void ShellApp::recover(View& view, bool reload) {
  const std::string label = view.label;
  if (reload) {
    post([this, label] {
      auto it = views_.find(label);
      if (it == views_.end()) return;
      const char* uri = webkit_web_view_get_uri(it->second->web_view);
      // Back where the user was when that was our page, else at the start.
      if (is_our_page(uri))
        webkit_web_view_reload(it->second->web_view);
      else
        webkit_web_view_load_uri(it->second->web_view, it->second->start_address.c_str());
    });
    return;
  }
  post([this, label] {
    auto it = views_.find(label);
    if (it == views_.end()) return;
    const std::string html = page_failed_html(it->second->start_address);
    webkit_web_view_load_html(it->second->web_view, html.c_str(), "about:blank");
  });
}

}  // namespace morvel::shell
