/*
 * Brings up the GTK application, its services and windows, and runs the main loop until something
 * quits it. run wires the quit action and the quit signals and sets up each service before the
 * loop starts; the loop then triggers on_activate, which opens the windows. Ctrl+Q and signals go
 * through after_pages_saved first, while quit() ends the loop without that step. A failure inside
 * on_activate travels back to run through exit_status_.
 */
#include "shell/application.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shell/access.hpp"
#include "shell/page_services.hpp"
#include "shell/quit_signals.hpp"
#include "shell/save_before_quit.hpp"
#include "shell/shell_app.hpp"
#include "shell/web_view.hpp"

namespace morvel::shell {

void report_fatal(std::string_view message) {
  std::string line(message);
  // Line breaks become blanks so that one failure stays one line on stderr.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

ShellApp::ShellApp(AppContext context, ServiceList services)
    : context_(std::move(context)), services_(std::move(services)) {
  for (auto group : kShellGroups) known_groups_.emplace(group);
  for (const auto& service : services_) known_groups_.emplace(service->name());
}

ShellApp::~ShellApp() {
  for (auto& [label, view] : views_)
    if (view->last_press) gdk_event_free(view->last_press);
  if (web_context_) g_object_unref(web_context_);
  // Still null when run could not open the display, and g_object_unref does not accept null.
  if (app_) g_object_unref(app_);
}

json ShellApp::service_config(std::string_view service_name) const {
  const auto& services = context_.config.services;
  auto it = services.find(std::string(service_name));
  // A service without an entry gets JSON null, so its setup must cope with a value that is not an
  // object.
  return it == services.end() ? json(nullptr) : *it;
}

std::string ShellApp::data_dir() const {
  gchar* dir = g_build_filename(g_get_user_data_dir(), context_.config.identifier.c_str(), nullptr);
  // Creates the folder if needed, open to this user only; one that exists keeps its mode.
  g_mkdir_with_parents(dir, 0700);
  std::string out(dir);
  g_free(dir);
  return out;
}

std::vector<std::string> ShellApp::arguments() const {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    // Arguments are each ended by a NUL: "app\0-x\0" gives "app" and "-x", with no blank entry
    // after the last NUL. An empty argument between two NULs is kept.
    const auto end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

GtkWindow* ShellApp::window(std::string_view label) const {
  auto it = views_.find(std::string(label));
  return it == views_.end() ? nullptr : it->second->window;
}

View* ShellApp::view_of(WebKitWebView* web_view) {
  for (auto& [label, view] : views_)
    if (view->web_view == web_view) return view.get();
  return nullptr;
}

void ShellApp::quit() {
  post([this] { g_application_quit(G_APPLICATION(app_)); });
}

void ShellApp::after_pages_saved(std::function<void()> then, bool signalled) {
  // One round of saving runs at a time, and a second request is dropped along with its `then`. If
  // it came from a signal, the running wait is told so; quit_wait_ is a weak reference, so that
  // wait may already be gone.
  if (saving_before_quit_) {
    if (auto wait = quit_wait_.lock(); wait && signalled) wait->signalled();
    return;
  }
  saving_before_quit_ = true;
  std::vector<QuitPage> pages;
  // Views whose current address is_our_page rejects are left out of the saving.
  for (auto& [label, view] : views_)
    if (is_our_page(webkit_web_view_get_uri(view->web_view))) pages.push_back({view->web_view, view->window});
  SaveBeforeQuitOptions options;
  options.host_answers = [this] { return route_answers_.load(); };
  options.on_step = test_hooks::quit_step;
  options.signalled = signalled;
  quit_wait_ = save_pages_then(pages, std::move(options), [this, then = std::move(then)](bool quit) {
    // Cleared whichever way the wait ends, so a quit that was called off can be asked for again;
    // `then` runs only when the answer is to quit.
    saving_before_quit_ = false;
    if (quit) then();
  });
}

void ShellApp::on_quit_signal(int signal) {
  std::fprintf(stderr, "morvel: %s: storing the page's edits, then quitting\n", strsignal(signal));
  std::fflush(stderr);
  after_pages_saved([this] { g_application_quit(G_APPLICATION(app_)); }, true);
}

void ShellApp::on_activate(GtkApplication*, gpointer self_ptr) {
  auto* self = static_cast<ShellApp*>(self_ptr);
  // A later activation must not build the windows again, so it only brings the main one forward.
  if (self->started_) {
    if (auto* main = self->window("main")) gtk_window_present(main);
    return;
  }
  self->started_ = true;
  self->start_step("activated");
  // Quitting the application does not itself make the loop report an error, so the 101 is stored
  // for run to return.
  auto fail = [self](const std::string& error) {
    report_fatal("Failed to setup app: " + error);
    self->exit_status_ = 101;
    g_application_quit(G_APPLICATION(self->app_));
  };
  for (const auto& settings : self->context_.config.windows) {
    // The first window that fails ends the start: the remaining windows are not made and spell
    // checking is not scheduled.
    if (auto error = self->create_window(settings)) return fail(*error);
  }
  // Loading the dictionaries holds the main thread for tens of milliseconds (hundreds on a
  // busy machine), which held up the page's first request; here it waits until the loop is
  // idle, which it is while the page's processes start.
  g_idle_add(
      [](gpointer self_ptr) {
        auto* shell = static_cast<ShellApp*>(self_ptr);
        enable_spell_checking(shell->web_context());
        shell->start_step("spell checking on");
        // Removes the idle source after one run; kept, it would load the dictionaries again and
        // again.
        return G_SOURCE_REMOVE;
      },
      self);
}

int ShellApp::run() {
  // gtk_init_check returns false when there is no display, where gtk_init would end the process
  // itself; this way the failure gets the program's own message and status.
  if (!gtk_init_check(nullptr, nullptr)) {
    report_fatal("error while running the application: cannot open the display");
    return 101;
  }
  start_step("display opened");
  g_set_prgname("morvel");
  g_set_application_name(context_.config.product_name.c_str());
  // One program per user is the deep-link service's business (its own name on the
  // session bus, released before a restart); a unique application here would keep its
  // name until the process is gone and turn the restarted program away.
  app_ = gtk_application_new(context_.config.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app_, "activate", G_CALLBACK(&ShellApp::on_activate), this);

  GSimpleAction* quit_action = g_simple_action_new("quit", nullptr);
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast; that
  // works only without captures, so the shell comes in as user data.
  g_signal_connect(quit_action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self_ptr) {
                     auto* self = static_cast<ShellApp*>(self_ptr);
                     self->after_pages_saved([self] { g_application_quit(G_APPLICATION(self->app_)); });
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(quit_action));
  // The action map holds its own reference, so the one from g_simple_action_new is given back.
  g_object_unref(quit_action);
  const gchar* quit_keys[] = {"<Primary>q", nullptr};
  // The "app." prefix refers to actions in the application's own map, so this binds Ctrl+Q to the
  // "quit" action added above.
  gtk_application_set_accels_for_action(app_, "app.quit", quit_keys);

  watch_quit_signals([this](int signal) { on_quit_signal(signal); });
  start_step("application made");
  // Windows are made only once the loop activates the application, so each service has finished
  // its setup before a page can call it.
  for (auto& service : services_) {
    try {
      service->setup(*this);
      start_step(std::string(service->name()) + " service set up");
    } catch (const std::exception& e) {
      report_fatal("error while running the application: the " + std::string(service->name()) +
                   " service failed to start: " + e.what());
      // The loop has not started, so a service that throws also keeps the later services from
      // being set up and after_loop_ from running.
      return 101;
    }
  }

  // No arguments are passed on, so GApplication parses none of the command line; arguments() reads
  // it separately.
  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  // Runs in the order added, after a failed activation as well, and before run returns its status.
  for (auto& fn : after_loop_) fn();
  // A status set by on_activate comes first; otherwise a non-zero result of the loop is reported
  // as 101.
  if (exit_status_ != 0) return exit_status_;
  return status == 0 ? 0 : 101;
}

int run_shell(AppContext context, ServiceList services) {
  // Never deleted: a service's thread may still answer or emit while the process exits,
  // and must find the shell it posts to.
  auto* shell = new ShellApp(std::move(context), std::move(services));
  return shell->run();
}

}  // namespace morvel::shell
