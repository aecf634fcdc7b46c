// When the page's process or WebKit's network process ends on its own: the page and
// what it started are gone, and the view loads it again or shows the error page; after
// a network process's end the page may instead start its store again in place.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "shell/save_watch.h"
#include "shell/shell_app.hpp"
#include "shell/web_view.h"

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

namespace {

// What the page defines for this: it ends its database worker, whose connection to its
// files went with the network process, and starts another that is sent again what was
// under way; it says false when it cannot.
constexpr const char* kStoreConnectionLost =
    "const lost = window.__morvelStoreConnectionLost;\nreturn typeof lost === \"function\" && lost() === true;";

struct NetworkEnd {
  ShellApp* shell;
  std::string label;
  guint timer = 0;
  bool settled = false;
};

}  // namespace

void ShellApp::on_network_process_ended() {
  for (auto& [label, view] : views_) {
    // The error page, say, has nothing waiting on the network process.
    if (!is_our_page(webkit_web_view_get_uri(view->web_view))) continue;
    if (!view->network_recovery.should_reload(PageRecovery::Clock::now())) {
      page_gone(*view);
      std::fprintf(stderr, "morvel: WebKit's network process ended; it keeps ending, showing the error page\n");
      std::fflush(stderr);
      recover(*view, false);
      continue;
    }
    // The page keeps what the cook sees and typed when its store can start again in
    // place; only a page that cannot say so (soon) is loaded again.
    auto end = std::make_shared<NetworkEnd>(NetworkEnd{this, label});
    auto settle = [](const std::shared_ptr<NetworkEnd>& e, bool restarted) {
      if (e->settled) return;
      e->settled = true;
      if (e->timer) g_source_remove(e->timer);
      e->timer = 0;
      auto it = e->shell->views_.find(e->label);
      if (it == e->shell->views_.end()) return;
      std::fprintf(stderr, "morvel: WebKit's network process ended; %s\n",
                   restarted ? "the page starts its store again" : "loading the page again");
      std::fflush(stderr);
      if (restarted) {
        e->shell->watch_next_network_process_ = true;
        return;
      }
      e->shell->page_gone(*it->second);
      e->shell->recover(*it->second, true);
    };
    using Settle = decltype(settle);
    struct Hold {
      std::shared_ptr<NetworkEnd> end;
      Settle settle;
    };
    end->timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(std::chrono::milliseconds(SaveWatch::kStalledAfter).count()),
        [](gpointer hold_ptr) -> gboolean {
          auto* hold = static_cast<Hold*>(hold_ptr);
          hold->end->timer = 0;
          hold->settle(hold->end, false);
          return G_SOURCE_REMOVE;
        },
        new Hold{end, settle}, [](gpointer hold_ptr) { delete static_cast<Hold*>(hold_ptr); });
    webkit_web_view_call_async_javascript_function(
        view->web_view, kStoreConnectionLost, -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer hold_ptr) {
          std::unique_ptr<Hold> hold(static_cast<Hold*>(hold_ptr));
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          const bool restarted = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
          if (value) g_object_unref(value);
          hold->settle(hold->end, restarted);
        },
        new Hold{end, settle});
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
