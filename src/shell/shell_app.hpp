#pragma once
// The window shell's one object: what the shell's files share. Each job lives in the
// file named for it: the event bus, the bridge's dispatch, window commands, page
// process recovery, the web context, serving the page scheme and wiring the views.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/application.hpp"
#include "shell/event_registry.hpp"
#include "shell/network_watch.hpp"
#include "shell/page_recovery.hpp"
#include "shell/save_before_quit.hpp"
#include "shell/task_queue.hpp"
#include "shell/test_hooks.hpp"

namespace morvel::shell {

class ShellApp;

struct View {
  ShellApp* shell = nullptr;
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::string document;            // nonce of the page now shown, once it called in
  GdkEvent* last_press = nullptr;  // the latest button press on the view
  std::string start_address;       // where the window's page is loaded from
  PageRecovery recovery;
  // WebKit starts a new network process when one ends, so only a quick run of
  // ends (one that dies as it starts) gives up.
  PageRecovery network_recovery{3, std::chrono::seconds(10)};
  // The drag from another program now over the view, held (ref) until the next one:
  // its files are known as it enters, but count only once it is dropped.
  GdkDragContext* drag = nullptr;
  std::optional<std::vector<std::string>> drag_paths;
  std::optional<FileDrop> drag_dropped;  // dropped before its data arrived
};

class ShellApp final : public Shell {
 public:
  ShellApp(AppContext context, ServiceList services);
  ~ShellApp() override;

  int run();

  // Shell
  void emit(std::string event, json payload) override;
  void send(const Channel& channel, json message) override;
  void post(std::function<void()> fn) override { tasks_.post(std::move(fn)); }
  void add_route(std::string path_prefix, RouteHandler handler) override;
  json service_config(std::string_view service_name) const override;
  std::string data_dir() const override;
  std::vector<std::string> arguments() const override;
  GtkWindow* window(std::string_view label) const override;
  GtkApplication* application() const override { return app_; }
  void quit() override;
  void after_loop(std::function<void()> fn) override { after_loop_.push_back(std::move(fn)); }
  void on_files_dropped(DropListener fn) override { drop_listeners_.push_back(std::move(fn)); }

 private:
  static void start_step(std::string_view name) { test_hooks::start_step(name); }
  View* view_of(WebKitWebView* web_view);

  // event_bus.cpp. Main thread. Hands one text to the page's bridge in the isolated world.
  void deliver(const std::string& label, const std::string& document, const std::string& text);
  void deliver_channel(const Channel& channel, const json& message);
  void handle_event_command(const Call& call, const Reply& reply);

  // bridge_dispatch.cpp
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view_ptr);
  void on_page_message(View& view, std::string_view text);

  // window_commands.cpp
  void handle_window_command(View& view, const Call& call, const Reply& reply);

  // page_process_recovery.cpp
  // The document in the view went away: its subscriptions end, replies to it are
  // dropped and services drop what it started.
  void page_gone(View& view);
  void on_page_process_ended(View& view, WebKitWebProcessTerminationReason reason);
  void on_network_process_ended();
  // Loads the view's page again where it was, or shows the error page.
  void recover(View& view, bool reload);

  // web_context.cpp. The web context with our storage folders and the page scheme,
  // made on first use.
  WebKitWebContext* web_context();

  // page_scheme.cpp
  void serve(WebKitURISchemeRequest* request);

  // view_wiring.cpp
  std::optional<std::string> create_window(const WindowSettings& settings);
  WebKitWebView* create_web_view(View& view);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer view_ptr);
  static void on_drag_data_received(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint, guint,
                                    gpointer view_ptr);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint, gpointer view_ptr);
  // The view's drag was dropped and its files are known: the services hear of it.
  void announce_drop(View& view);
  static void forget_drag(View& view);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer view_ptr);
  static void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer self_ptr);
  static void on_window_destroyed(GtkWidget*, gpointer closing_ptr);
  static gboolean on_window_delete(GtkWidget* closing, GdkEvent*, gpointer self_ptr);

  // application.cpp
  // Runs `then` once our pages have stored the edits they still hold, or once the user
  // chose to quit without them; not at all when the user chose to keep the program
  // open. A quit or close asked for meanwhile changes nothing.
  // A signal asks nothing and is bounded; one that comes during a wait makes it so.
  void after_pages_saved(std::function<void()> then, bool signalled = false);
  void on_quit_signal(int signal);
  static void on_activate(GtkApplication*, gpointer self_ptr);

  AppContext context_;
  ServiceList services_;
  std::set<std::string, std::less<>> known_groups_;
  GtkApplication* app_ = nullptr;
  std::map<std::string, std::unique_ptr<View>> views_;
  EventRegistry events_;
  std::vector<std::pair<std::string, RouteHandler>> routes_;
  std::vector<std::function<void()>> after_loop_;
  std::vector<DropListener> drop_listeners_;
  TaskQueue tasks_;
  WebKitWebContext* web_context_ = nullptr;
  NetworkProcessWatch network_watch_{[this] { on_network_process_ended(); }};
  bool started_ = false;
  bool first_file_served_ = false;
  bool saving_before_quit_ = false;
  std::weak_ptr<QuitWait> quit_wait_;
  // Set once a page started its store again after the network process ended: the next
  // request comes through the new one.
  bool watch_next_network_process_ = false;
  // Requests the routes answered without an error: the host moving on with a page's work.
  std::atomic<std::uint64_t> route_answers_{0};
  int exit_status_ = 0;
};

}  // namespace morvel::shell
