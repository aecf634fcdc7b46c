#include "shell/save_before_quit.hpp"

#include <memory>
#include <string>

namespace morvel::shell {
namespace {

struct Waiting {
  std::function<void(bool)> then;
  std::size_t unanswered = 0;
  guint timer = 0;
  bool done = false;

  void finish(bool answered) {
    if (done) return;
    done = true;
    if (timer) g_source_remove(timer);
    timer = 0;
    then(answered);
  }
};

// Each pending answer and the timer hold the record; the last one to go frees it.
using Hold = std::shared_ptr<Waiting>;

}  // namespace

void save_pages_then(const std::vector<WebKitWebView*>& views, std::chrono::milliseconds wait,
                     std::function<void(bool answered)> then) {
  auto waiting = std::make_shared<Waiting>();
  waiting->then = std::move(then);
  waiting->unanswered = views.size();
  if (views.empty()) return waiting->finish(true);

  waiting->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(wait.count()),
      [](gpointer hold) {
        auto& w = **static_cast<Hold*>(hold);
        w.timer = 0;
        w.finish(false);
        return G_SOURCE_REMOVE;
      },
      new Hold(waiting), [](gpointer hold) { delete static_cast<Hold*>(hold); });

  const std::string body = std::string("const save = window.") + kBeforeQuitHook +
                           ";\nif (typeof save === \"function\") await save();\nreturn true;";
  for (WebKitWebView* view : views) {
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer hold_ptr) {
          std::unique_ptr<Hold> hold(static_cast<Hold*>(hold_ptr));
          // A page that threw has nothing more to store that waiting would bring.
          if (JSCValue* value =
                  webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
            g_object_unref(value);
          auto& w = **hold;
          if (w.unanswered > 0 && --w.unanswered == 0) w.finish(true);
        },
        new Hold(waiting));
  }
}

}  // namespace morvel::shell
