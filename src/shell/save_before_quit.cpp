#include "shell/save_before_quit.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "shell/save_watch.hpp"
#include "shell/window_chrome.hpp"
#include "shell/window_question.hpp"

namespace morvel::shell {
namespace {

// A key no page handles, sent behind the keys the web view still has to hand over.
// WebKit hands the page one key at a time, in order, and gives back each one the page
// did not handle: when this one comes back, every key typed before it has been handled
// and its edit has reached the field.
constexpr guint kMarkerKey = GDK_KEY_F35;
constexpr guint kTickMs = 250;

struct ImportUnderWay {
  std::string file_name;
  long long saved = 0;
  long long total = 0;  // 0 while the file is still being read
};

struct PageWait {
  QuitPage page;
  gulong key_handler = 0;
  // Names this wait's marker: one of an earlier wait may still come back later.
  guint32 marker_time = 0;
  bool marker_back = false;
  bool import_checked = false;
  std::optional<ImportUnderWay> import;
  bool save_asked = false;
  bool saved = false;
  bool polling = false;
  double progress = -1;
};

enum class Phase { CheckingImports, AskingAboutImport, Saving };

struct Waiting : QuitWait, std::enable_shared_from_this<Waiting> {
  std::vector<PageWait> pages;
  SaveBeforeQuitOptions options;
  std::function<void(bool)> then;
  SaveWatch watch{SaveWatch::Clock::now()};
  std::uint64_t host_answers = 0;
  Phase phase = Phase::CheckingImports;
  guint timer = 0;
  bool done = false;
  bool saving_shown = false;
  GtkWidget* question = nullptr;
  // The page whose import the question is about.
  std::size_t importing = 0;
  bool import_polling = false;
  // The user kept the program open while a page's save was still under way: the window
  // keeps saying it saves while that page cannot say so itself (its thread held up).
  bool kept_open = false;

  void step(std::string_view what) const {
    if (options.on_step) options.on_step(what);
  }
  void progressed() { watch.progressed(SaveWatch::Clock::now()); }
  void start();
  void check_import(std::size_t index);
  void imports_checked();
  void ask_about_import();
  void poll_import();
  void begin_saving();
  void marker_back(std::size_t index);
  void ask_to_save(std::size_t index);
  void page_saved(std::size_t index);
  void poll(std::size_t index);
  void tick();
  void ask_unsaved();
  void close_question();
  void signalled() override;
  void finish(bool quit);
  void saved_after_keeping_open(std::size_t index);
  void poll_page_note(std::size_t index);
  void end_keeping_open();
};

// The one wait kept on after "keep open"; a new quit takes over from it.
std::weak_ptr<Waiting> g_kept_open;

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
        Waiting& w = *call->hold.waiting;
        if (!w.done || w.kept_open) call->answered(w, call->hold.index, value);
        if (value) g_object_unref(value);
      },
      new Call{{std::move(waiting), index}, answered});
}

// The page's hook `name` called with no arguments; `fallback` where the page has none.
std::string hook_call(const char* name, const char* fallback) {
  return std::string("const hook = window.") + name +
         ";\nreturn typeof hook === \"function\" ? await hook() : " + fallback + ";";
}

std::optional<ImportUnderWay> import_of(JSCValue* value) {
  if (!value || !jsc_value_is_object(value)) return std::nullopt;
  ImportUnderWay import;
  auto property = [value](const char* name) { return jsc_value_object_get_property(value, name); };
  if (JSCValue* name = property("fileName")) {
    if (jsc_value_is_string(name)) {
      gchar* text = jsc_value_to_string(name);
      import.file_name = text;
      g_free(text);
    }
    g_object_unref(name);
  }
  for (auto [field, out] : {std::pair{"saved", &import.saved}, std::pair{"total", &import.total}}) {
    if (JSCValue* number = property(field)) {
      if (jsc_value_is_number(number)) *out = static_cast<long long>(jsc_value_to_double(number));
      g_object_unref(number);
    }
  }
  return import;
}

std::string import_body(const ImportUnderWay& import) {
  const std::string file = "\u201c" + import.file_name + "\u201d";
  const std::string saved = std::to_string(import.saved);
  const std::string recipes = import.total > 0    ? saved + " of " + std::to_string(import.total) + " recipes"
                              : import.saved == 1 ? "1 recipe"
                                                  : saved + " recipes";
  return recipes + " from " + file + (import.saved == 1 ? " is" : " are") +
         " saved. If you quit now, the rest are not imported.";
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

void Waiting::start() {
  if (options.signalled) watch.signalled(SaveWatch::Clock::now());
  // Milliseconds, as event times go; two quits are never asked for within the same one.
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  for (std::size_t i = 0; i < pages.size() && !done; ++i) {
    pages[i].marker_time = now;
    if (!send_marker(pages[i].page.web_view, now)) marker_back(i);
  }
  if (done) return;
  // Nobody to ask after a signal: the page gives up its import as it stores its edits.
  if (watch.signalled()) return begin_saving();
  for (std::size_t i = 0; i < pages.size(); ++i) check_import(i);
}

void Waiting::check_import(std::size_t index) {
  call_page(pages[index].page.web_view, hook_call(kImportProgressHook, "null"), shared_from_this(), index,
            [](Waiting& w, std::size_t i, JSCValue* value) {
              if (w.done || w.phase != Phase::CheckingImports) return;
              w.progressed();
              w.pages[i].import_checked = true;
              w.pages[i].import = import_of(value);
              w.imports_checked();
            });
}

void Waiting::imports_checked() {
  for (const auto& page : pages)
    if (!page.import_checked) return;
  // The page answered after all: a question about saving no longer stands.
  close_question();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].import) continue;
    importing = i;
    return ask_about_import();
  }
  begin_saving();
}

void Waiting::ask_about_import() {
  phase = Phase::AskingAboutImport;
  if (saving_shown) {
    saving_shown = false;
    for (const auto& page : pages) show_saving_notice(page.page.window, false);
  }
  const std::string product = g_get_application_name();
  const QuestionText text{product + " is still importing recipes", import_body(*pages[importing].import),
                          "_Keep Importing", "_Quit Anyway"};
  std::weak_ptr<Waiting> weak = weak_from_this();
  question = ask_in_window(pages[importing].page.window, text, [weak](bool quit) {
    auto w = weak.lock();
    if (!w || w->done) return;
    w->question = nullptr;
    if (!quit) {
      w->step("kept importing");
      return w->finish(false);
    }
    std::fprintf(stderr, "morvel: quitting during an import, as the user chose\n");
    std::fflush(stderr);
    w->step("quit during import");
    w->watch.restart(SaveWatch::Clock::now());
    w->begin_saving();
  });
  step("asking about import: " + text.body);
}

void Waiting::poll_import() {
  if (import_polling) return;
  import_polling = true;
  call_page(pages[importing].page.web_view, hook_call(kImportProgressHook, "null"), shared_from_this(), importing,
            [](Waiting& w, std::size_t i, JSCValue* value) {
              w.import_polling = false;
              if (w.done || w.phase != Phase::AskingAboutImport) return;
              w.pages[i].import = import_of(value);
              if (w.pages[i].import) {
                if (w.question) set_question_body(w.question, import_body(*w.pages[i].import));
                return;
              }
              // It ended meanwhile: nothing stands in the way of the quit asked for.
              w.close_question();
              w.step("import ended");
              w.watch.restart(SaveWatch::Clock::now());
              w.begin_saving();
            });
}

void Waiting::begin_saving() {
  phase = Phase::Saving;
  for (std::size_t i = 0; i < pages.size() && !done; ++i)
    if (pages[i].marker_back) ask_to_save(i);
}

void Waiting::marker_back(std::size_t index) {
  PageWait& page = pages[index];
  if (page.marker_back || done) return;
  page.marker_back = true;
  progressed();
  if (phase == Phase::Saving) ask_to_save(index);
}

void Waiting::ask_to_save(std::size_t index) {
  PageWait& page = pages[index];
  if (page.save_asked) return;
  page.save_asked = true;
  const std::string body = std::string("const save = window.") + kBeforeQuitHook +
                           ";\nif (typeof save === \"function\") await save();\nreturn true;";
  call_page(page.page.web_view, body, shared_from_this(), index, [](Waiting& w, std::size_t i, JSCValue* value) {
    // A page that threw or went away has not stored its edits: it stops progressing.
    if (!value) return;
    if (w.kept_open) return w.saved_after_keeping_open(i);
    w.page_saved(i);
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
  call_page(page.page.web_view, hook_call(kSaveProgressHook, "-1"), shared_from_this(), index,
            [](Waiting& w, std::size_t i, JSCValue* value) {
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
  if (kept_open) {
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (!pages[i].saved) poll_page_note(i);
    return;
  }
  const auto now = SaveWatch::Clock::now();
  if (watch.past_bound(now)) {
    std::fprintf(stderr, "morvel: ending on a signal, %lld s after it, without the page's last edits\n",
                 static_cast<long long>(SaveWatch::kSignalBound.count()));
    std::fflush(stderr);
    step("signal bound reached");
    return finish(true);
  }
  if (phase == Phase::AskingAboutImport) return poll_import();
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
  if (!question && watch.stalled(now)) ask_unsaved();
}

void Waiting::ask_unsaved() {
  const long long quiet = watch.quiet_seconds(SaveWatch::Clock::now());
  std::fprintf(stderr,
               "morvel: the page's last edits are not stored and nothing moved for %lld s; asking whether to quit\n",
               quiet);
  std::fflush(stderr);
  step("asking");
  const std::string product = g_get_application_name();
  const QuestionText text{product + " could not save your last change",
                          "Saving has not moved on for " + std::to_string(quiet) +
                              " seconds. If you quit now, what you changed last may be lost; if you keep " + product +
                              " open, it goes on trying.",
                          "_Keep " + product + " Open", "_Quit Anyway"};
  std::weak_ptr<Waiting> weak = weak_from_this();
  question = ask_in_window(pages.front().page.window, text, [weak](bool quit) {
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

void Waiting::close_question() {
  if (question) gtk_widget_destroy(question);
  question = nullptr;
}

void Waiting::signalled() {
  if (done) return;
  if (watch.signalled()) {
    step("second signal");
    return finish(true);
  }
  watch.signalled(SaveWatch::Clock::now());
  step("signalled");
  close_question();
  if (phase != Phase::Saving) begin_saving();
}

void Waiting::finish(bool quit) {
  if (done) return;
  const Hold self = shared_from_this();
  done = true;
  bool still_saving = false;
  for (const auto& page : pages) still_saving |= !quit && page.save_asked && !page.saved;
  if (still_saving) {
    kept_open = true;
    g_kept_open = weak_from_this();
    step("still saving");
  } else {
    if (timer) g_source_remove(timer);
    timer = 0;
  }
  for (auto& page : pages) {
    if (page.key_handler) g_signal_handler_disconnect(page.page.window, page.key_handler);
    page.key_handler = 0;
    if (kept_open)
      show_saving_notice(page.page.window, true);
    else if (saving_shown)
      show_saving_notice(page.page.window, false);
    // The page keeps its own note of an edit still on its way from here.
    if (!quit && page.save_asked)
      webkit_web_view_evaluate_javascript(page.page.web_view,
                                          (std::string("window.") + kQuitCalledOffHook + "?.()").c_str(), -1, nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
  }
  close_question();
  then(quit);
}

// A write that hangs may hold the page up from drawing anything (as when WebKit's
// network process stops), so the window says it saves until the write is stored, or
// until it fails, which the page says itself.
void Waiting::poll_page_note(std::size_t index) {
  PageWait& page = pages[index];
  if (page.polling) return;
  page.polling = true;
  call_page(page.page.web_view, hook_call(kWriteFailingHook, "false"), shared_from_this(), index,
            [](Waiting& w, std::size_t i, JSCValue* value) {
              w.pages[i].polling = false;
              if (w.kept_open && value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value))
                w.end_keeping_open();
            });
}

void Waiting::saved_after_keeping_open(std::size_t index) {
  pages[index].saved = true;
  for (const auto& page : pages)
    if (!page.saved) return;
  step("saved after keeping open");
  kept_open = false;
  for (const auto& page : pages) show_saved_notice(page.page.window);
  end_keeping_open();
}

void Waiting::end_keeping_open() {
  if (timer) g_source_remove(timer);
  timer = 0;
  if (!kept_open) return;
  kept_open = false;
  step("page says it saves");
  for (const auto& page : pages) show_saving_notice(page.page.window, false);
}

}  // namespace

std::shared_ptr<QuitWait> save_pages_then(const std::vector<QuitPage>& pages, SaveBeforeQuitOptions options,
                                          std::function<void(bool quit)> then) {
  // A new quit takes over from a wait kept on after "keep open".
  if (auto earlier = g_kept_open.lock()) {
    if (earlier->timer) g_source_remove(earlier->timer);
    earlier->timer = 0;
    earlier->kept_open = false;
  }
  auto waiting = std::make_shared<Waiting>();
  waiting->options = std::move(options);
  waiting->then = std::move(then);
  if (pages.empty()) {
    waiting->finish(true);
    return waiting;
  }
  for (const auto& page : pages) {
    PageWait wait;
    wait.page = page;
    waiting->pages.push_back(std::move(wait));
  }
  if (waiting->options.host_answers) waiting->host_answers = waiting->options.host_answers();

  waiting->timer = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kTickMs,
      [](gpointer hold) -> gboolean {
        auto& w = **static_cast<Hold*>(hold);
        if (w.done && !w.kept_open) {
          w.timer = 0;
          return G_SOURCE_REMOVE;
        }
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
  waiting->start();
  return waiting;
}

}  // namespace morvel::shell
