#include "shell/save_before_quit.h"

#include <cstdio>
#include <memory>
#include <string>

#include "shell/save_watch.h"
#include "shell/window_chrome.h"

namespace morvel::shell {
namespace {

// A key no page handles, sent behind the keys the web view still has to hand over.
// WebKit hands the page one key at a time, in order, and gives back each one the page
// did not handle: when this one comes back, every key typed before it has been handled
// and its edit has reached the field.
constexpr guint kMarkerKey = GDK_KEY_F35;
constexpr guint kTickMs = 250;

struct PageWait {
  QuitPage page;
  gulong key_handler = 0;
  // Names this wait's marker: one of an earlier wait may still come back later.
  guint32 marker_time = 0;
  bool marker_back = false;
  bool saved = false;
  bool polling = false;
  double progress = -1;
};

struct Waiting : std::enable_shared_from_this<Waiting> {
  std::vector<PageWait> pages;
  SaveBeforeQuitOptions options;
  std::function<void(bool)> then;
  SaveWatch watch{SaveWatch::Clock::now()};
  std::uint64_t host_answers = 0;
  guint timer = 0;
  bool done = false;
  bool saving_shown = false;
  GtkWidget* question = nullptr;

  void step(std::string_view what) const {
    if (options.on_step) options.on_step(what);
  }
  void progressed() { watch.progressed(SaveWatch::Clock::now()); }
  void marker_back(std::size_t index);
  void page_saved(std::size_t index);
  void poll(std::size_t index);
  void tick();
  void ask();
  void finish(bool quit);
};

// Each callback holds the record; the last one to go frees it.
using Hold = std::shared_ptr<Waiting>;
struct PageHold {
  Hold waiting;
  std::size_t index;
};

void call_page(WebKitWebView* view, const std::string& body, std::shared_ptr<Waiting> waiting, std::size_t index,
               void (*answered)(Waiting&, std::size_t, JSCValue*)) {
  struct Call {
    PageHold hold;
    void (*answered)(Waiting&, std::size_t, JSCValue*);
  };
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer call_ptr) {
        std::unique_ptr<Call> call(static_cast<Call*>(call_ptr));
        // A page that threw has nothing more to say that waiting would bring.
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (!call->hold.waiting->done) call->answered(*call->hold.waiting, call->hold.index, value);
        if (value) g_object_unref(value);
      },
      new Call{{std::move(waiting), index}, answered});
}

gboolean on_key_back(GtkWidget*, GdkEventKey* event, gpointer hold_ptr) {
  if (event->keyval != kMarkerKey || !event->send_event) return FALSE;
  auto* hold = static_cast<PageHold*>(hold_ptr);
  if (event->time != hold->waiting->pages[hold->index].marker_time) return TRUE;
  hold->waiting->marker_back(hold->index);
  return TRUE;
}

// False when the view has no window to take keys yet: then nothing is queued either.
bool send_marker(WebKitWebView* view, guint32 time) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(view));
  if (!surface) return false;
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(surface));
  event->key.send_event = TRUE;
  event->key.time = time;
  event->key.keyval = kMarkerKey;
  if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface)))
    if (GdkDevice* keyboard = gdk_seat_get_keyboard(seat)) gdk_event_set_device(event, keyboard);
  gtk_widget_event(GTK_WIDGET(view), event);
  gdk_event_free(event);
  return true;
}

void Waiting::marker_back(std::size_t index) {
  PageWait& page = pages[index];
  if (page.marker_back || done) return;
  page.marker_back = true;
  progressed();
  const std::string body = std::string("const save = window.") + kBeforeQuitHook +
                           ";\nif (typeof save === \"function\") await save();\nreturn true;";
  call_page(page.page.web_view, body, shared_from_this(), index, [](Waiting& w, std::size_t i, JSCValue* value) {
    // A page that threw or went away has not stored its edits: it stops progressing.
    if (value) w.page_saved(i);
  });
}

void Waiting::page_saved(std::size_t index) {
  pages[index].saved = true;
  progressed();
  for (const auto& page : pages)
    if (!page.saved) return;
  step("saved");
  finish(true);
}

void Waiting::poll(std::size_t index) {
  PageWait& page = pages[index];
  if (page.polling) return;
  page.polling = true;
  const std::string body = std::string("const progress = window.") + kSaveProgressHook +
                           ";\nreturn typeof progress === \"function\" ? progress() : -1;";
  call_page(page.page.web_view, body, shared_from_this(), index, [](Waiting& w, std::size_t i, JSCValue* value) {
    PageWait& p = w.pages[i];
    p.polling = false;
    if (!value || !jsc_value_is_number(value)) return;
    const double progress = jsc_value_to_double(value);
    if (progress != p.progress) {
      if (p.progress >= 0) w.progressed();
      p.progress = progress;
    }
  });
}

void Waiting::tick() {
  const auto now = SaveWatch::Clock::now();
  if (options.host_answers) {
    const std::uint64_t answers = options.host_answers();
    if (answers != host_answers) {
      host_answers = answers;
      watch.progressed(now);
    }
  }
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (!pages[i].saved) poll(i);
  if (!saving_shown && watch.show_saving(now)) {
    saving_shown = true;
    for (const auto& page : pages) show_saving_notice(page.page.window, true);
    step("saving shown");
  }
  if (!question && watch.stalled(now)) ask();
}

void Waiting::ask() {
  const long long quiet = watch.quiet_seconds(SaveWatch::Clock::now());
  std::fprintf(stderr,
               "morvel: the page's last edits are not stored and nothing moved for %lld s; asking whether to quit\n",
               quiet);
  std::fflush(stderr);
  step("asking");
  std::weak_ptr<Waiting> weak = weak_from_this();
  question = ask_to_quit_unsaved(pages.front().page.window, quiet, [weak](bool quit) {
    auto w = weak.lock();
    if (!w || w->done) return;
    w->question = nullptr;
    if (quit) {
      std::fprintf(stderr, "morvel: quitting without the page's last edits, as the user chose\n");
      std::fflush(stderr);
    }
    w->step(quit ? "quit without saving" : "kept open");
    w->finish(quit);
  });
}

void Waiting::finish(bool quit) {
  if (done) return;
  const Hold self = shared_from_this();
  done = true;
  if (timer) g_source_remove(timer);
  timer = 0;
  for (auto& page : pages) {
    if (page.key_handler) g_signal_handler_disconnect(page.page.window, page.key_handler);
    page.key_handler = 0;
    if (saving_shown) show_saving_notice(page.page.window, false);
  }
  if (question) gtk_widget_destroy(question);
  question = nullptr;
  then(quit);
}

}  // namespace

void save_pages_then(const std::vector<QuitPage>& pages, SaveBeforeQuitOptions options,
                     std::function<void(bool quit)> then) {
  auto waiting = std::make_shared<Waiting>();
  waiting->options = std::move(options);
  waiting->then = std::move(then);
  if (pages.empty()) return waiting->finish(true);
  for (const auto& page : pages) waiting->pages.push_back({page});
  if (waiting->options.host_answers) waiting->host_answers = waiting->options.host_answers();

  waiting->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kTickMs,
      [](gpointer hold) -> gboolean {
        auto& w = **static_cast<Hold*>(hold);
        if (w.done) return G_SOURCE_REMOVE;
        w.tick();
        return G_SOURCE_CONTINUE;
      },
      new Hold(waiting), [](gpointer hold) { delete static_cast<Hold*>(hold); });

  for (std::size_t i = 0; i < waiting->pages.size(); ++i) {
    PageWait& page = waiting->pages[i];
    page.key_handler = g_signal_connect_data(
        page.page.window, "key-press-event", G_CALLBACK(on_key_back), new PageHold{waiting, i},
        [](gpointer hold, GClosure*) { delete static_cast<PageHold*>(hold); }, GConnectFlags(0));
  }
  // Milliseconds, as event times go; two quits are never asked for within the same one.
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  for (std::size_t i = 0; i < waiting->pages.size() && !waiting->done; ++i) {
    waiting->pages[i].marker_time = now;
    if (!send_marker(waiting->pages[i].page.web_view, now)) waiting->marker_back(i);
  }
}

}  // namespace morvel::shell
