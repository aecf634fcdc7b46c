#include "shell/application.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "embed/content_type.h"
#include "embed/resolve.h"
#include "shell/access.h"
#include "shell/bridge_protocol.h"
#include "shell/event_registry.h"
#include "shell/injected_scripts.h"
#include "shell/network_watch.h"
#include "shell/page_recovery.h"
#include "shell/page_services.h"
#include "shell/rendering_mode.h"
#include "shell/reply_state.h"
#include "shell/save_before_quit.h"
#include "shell/scheme_io.h"
#include "shell/web_view.h"
#include "shell/window_chrome.h"

namespace morvel::shell {

void report_fatal(std::string_view message) {
  std::string line(message);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

namespace {

// The shell's own command groups, in the order they are added.
constexpr std::array<std::string_view, 8> kBuiltinGroups = {"path",     "event", "window", "webview",
                                                            "app",      "resources", "image", "menu"};

// A page busy on a loaded machine can ask for a window move after the button is up; a
// move begun then would have the window follow the pointer until the next click.
bool primary_button_held(GdkEvent* press) {
  GdkWindow* surface = gdk_event_get_window(press);
  GdkDevice* pointer = gdk_event_get_device(press);
  if (!surface || !pointer) return false;
  GdkModifierType state{};
  gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &state);
  return (state & GDK_BUTTON1_MASK) != 0;
}

// How often the page process checks its memory use (WebKit's default is 30 s).
constexpr double kMemoryPollSeconds = 300;

struct View {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::string document;         // nonce of the page now shown, once it called in
  GdkEvent* last_press = nullptr;  // the latest button press on the view
  std::string start_address;       // where the window's page is loaded from
  PageRecovery recovery;
  // WebKit starts a new network process when one ends, so only a quick run of
  // ends (one that dies as it starts) gives up.
  PageRecovery network_recovery{3, std::chrono::seconds(10)};
};

class ShellApp final : public Shell {
 public:
  ShellApp(AppContext context, ServiceList services, ShellOptions options)
      : context_(std::move(context)), services_(std::move(services)), options_(std::move(options)) {
    for (auto group : kBuiltinGroups) known_groups_.emplace(group);
    for (const auto& service : services_) known_groups_.emplace(service->name());
  }

  ~ShellApp() override {
    for (auto& [label, view] : views_)
      if (view->last_press) gdk_event_free(view->last_press);
    if (web_context_) g_object_unref(web_context_);
    if (app_) g_object_unref(app_);
  }

  int run();

  void start_step(std::string_view name) const {
    if (options_.probe.on_start_step) options_.probe.on_start_step(name);
  }

  // Shell
  void emit(std::string event, json payload) override {
    post([this, event = std::move(event), payload = std::move(payload)] {
      for (const auto& sub : events_.of(event))
        deliver_channel(sub.channel, json{{"event", event}, {"id", sub.id}, {"payload", payload}});
    });
  }
  void send(const Channel& channel, json message) override {
    post([this, channel, message = std::move(message)] { deliver_channel(channel, message); });
  }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(fn));
    if (!flush_scheduled_) {
      flush_scheduled_ = true;
      g_idle_add_full(G_PRIORITY_DEFAULT, &ShellApp::flush_tasks, this, nullptr);
    }
  }
  void add_route(std::string path_prefix, RouteHandler handler) override {
    routes_.emplace_back(std::move(path_prefix), std::move(handler));
  }
  json service_config(std::string_view service_name) const override {
    const auto& services = context_.config.services;
    auto it = services.find(std::string(service_name));
    return it == services.end() ? json(nullptr) : *it;
  }
  std::string data_dir() const override {
    gchar* dir = g_build_filename(g_get_user_data_dir(), context_.config.identifier.c_str(), nullptr);
    g_mkdir_with_parents(dir, 0700);
    std::string out(dir);
    g_free(dir);
    return out;
  }
  std::vector<std::string> arguments() const override {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (std::size_t start = 0; start < all.size();) {
      const auto end = all.find('\0', start);
      args.push_back(all.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return args;
  }
  GtkWindow* window(std::string_view label) const override {
    auto it = views_.find(std::string(label));
    return it == views_.end() ? nullptr : it->second->window;
  }
  GtkApplication* application() const override { return app_; }
  void quit() override {
    post([this] { g_application_quit(G_APPLICATION(app_)); });
  }
  void after_loop(std::function<void()> fn) override { after_loop_.push_back(std::move(fn)); }
  void on_files_dropped(DropListener fn) override { drop_listeners_.push_back(std::move(fn)); }

 private:
  static gboolean flush_tasks(gpointer self_ptr) {
    auto* self = static_cast<ShellApp*>(self_ptr);
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(self->tasks_mutex_);
      batch.swap(self->tasks_);
      self->flush_scheduled_ = false;
    }
    for (auto& task : batch) task();
    return G_SOURCE_REMOVE;
  }

  View* view_of(WebKitWebView* web_view) {
    for (auto& [label, view] : views_)
      if (view->web_view == web_view) return view.get();
    return nullptr;
  }

  // Main thread. Hands one text to the page's bridge in the isolated world.
  void deliver(const std::string& label, const std::string& document, const std::string& text) {
    auto it = views_.find(label);
    if (it == views_.end() || it->second->document.empty() || it->second->document != document) return;
    // A JSON text is a valid script string literal, so the page's text arrives as is.
    const std::string script = "__morvelDeliver(" + json(document).dump() + "," +
                               json(text).dump(-1, ' ', false, json::error_handler_t::replace) + ");";
    webkit_web_view_evaluate_javascript(it->second->web_view, script.c_str(), static_cast<gssize>(script.size()),
                                        std::string(kBridgeWorld).c_str(), nullptr, nullptr, nullptr, nullptr);
  }

  void deliver_channel(const Channel& channel, const json& message) {
    auto it = views_.find(channel.window);
    if (it == views_.end()) return;
    deliver(channel.window, it->second->document, channel_text(channel.id, message));
  }

  void on_page_message(View& view, std::string_view text);
  // The document in the view went away: its subscriptions end, replies to it are
  // dropped and services drop what it started.
  void page_gone(View& view);
  void on_page_process_ended(View& view, WebKitWebProcessTerminationReason reason);
  void on_network_process_ended();
  // Loads the view's page again where it was, or shows the error page.
  void recover(View& view, bool reload);
  void handle_event_command(const Call& call, const Reply& reply);
  void handle_window_command(View& view, const Call& call, const Reply& reply);
  // Runs `then` once our pages have stored the edits they still hold, or once they
  // were given long enough. A quit or close asked for meanwhile changes nothing.
  void after_pages_saved(std::function<void()> then);

  std::optional<std::string> create_window(const WindowSettings& settings);
  WebKitWebView* create_web_view(View& view);
  // The web context with our storage folders and the page scheme, made on first use.
  WebKitWebContext* web_context();
  void serve(WebKitURISchemeRequest* request);

  static void on_activate(GtkApplication*, gpointer self_ptr);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view_ptr);

  AppContext context_;
  ServiceList services_;
  ShellOptions options_;
  std::set<std::string, std::less<>> known_groups_;
  GtkApplication* app_ = nullptr;
  std::map<std::string, std::unique_ptr<View>> views_;
  EventRegistry events_;
  std::vector<std::pair<std::string, RouteHandler>> routes_;
  std::vector<std::function<void()>> after_loop_;
  std::vector<DropListener> drop_listeners_;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  bool flush_scheduled_ = false;
  WebKitWebContext* web_context_ = nullptr;
  NetworkProcessWatch network_watch_{[this] { on_network_process_ended(); }};
  bool started_ = false;
  bool first_file_served_ = false;
  bool saving_before_quit_ = false;
  int exit_status_ = 0;
};

ShellApp* g_self = nullptr;  // the scheme callback's context

void ShellApp::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view_ptr) {
  auto* view = static_cast<View*>(view_ptr);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  g_self->on_page_message(*view, text);
  g_free(text);
}

void ShellApp::on_page_message(View& view, std::string_view text) {
  // Only our own page in the view's top frame holds the port to this handler.
  if (!is_our_page(webkit_web_view_get_uri(view.web_view))) return;
  auto page_call = parse_page_call(text);
  if (!page_call) return;
  if (view.document != page_call->document) {
    // A new document calls in: the previous page and all it started went with it. (The
    // load events may arrive after the new page's first calls, so they cannot say.)
    page_gone(view);
    view.document = page_call->document;
  }

  const std::string label = view.label, document = page_call->document;
  const auto id = page_call->id;
  auto state = std::make_shared<Reply::State>(page_call->command, [this, label, document, id](Outcome outcome) {
    std::string message = std::holds_alternative<json>(outcome)
                              ? reply_text(id, std::get<json>(outcome))
                              : refusal_text(id, std::get<Rejection>(outcome).message);
    post([this, label, document, message = std::move(message)] { deliver(label, document, message); });
  });
  Reply reply(std::move(state));

  const auto decision = check_access(context_.grants, known_groups_, page_call->command, view.label);
  if (const auto* refused = std::get_if<Refused>(&decision)) {
    reply.reject(refused->message);
    return;
  }
  const auto name = split_command(page_call->command);
  Call call{name->command, std::move(page_call->args), view.label, std::get<Allowed>(decision).scope};
  try {
    if (name->group == "event") return handle_event_command(call, reply);
    if (name->group == "window") return handle_window_command(view, call, reply);
    for (auto& service : services_) {
      if (service->name() != name->group) continue;
      if (!service->provides(call.command)) break;
      service->handle(std::move(call), reply);
      return;
    }
    reply.reject(not_found_text(page_call->command));
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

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

void ShellApp::handle_event_command(const Call& call, const Reply& reply) {
  const json& p = call.payload;
  const std::string event = p.is_object() && p.value("event", json()).is_string() ? p["event"].get<std::string>() : "";
  if (!valid_event_name(event)) return reply.reject("invalid event name");
  if (call.command == "listen") {
    auto channel = Channel::from_json(p.value("handler", json()), call.window);
    if (!channel) return reply.reject("invalid event handler");
    reply.resolve(events_.listen(event, *channel));
    for (auto& service : services_) service->on_listen(event, call.window);
    return;
  }
  if (call.command == "unlisten") {
    const auto id = p.value("eventId", json());
    if (!id.is_number_unsigned()) return reply.reject("invalid event id");
    events_.unlisten(event, id.get<std::uint64_t>());
    return reply.resolve(nullptr);
  }
  if (call.command == "emit" || call.command == "emit_to") {
    const json payload = p.value("payload", json());
    if (options_.probe.on_page_event) options_.probe.on_page_event(event, payload);
    emit(event, payload);
    return reply.resolve(nullptr);
  }
  reply.reject(not_found_text("plugin:event|" + call.command));
}

void ShellApp::after_pages_saved(std::function<void()> then) {
  if (saving_before_quit_) return;
  saving_before_quit_ = true;
  std::vector<WebKitWebView*> pages;
  for (auto& [label, view] : views_)
    if (is_our_page(webkit_web_view_get_uri(view->web_view))) pages.push_back(view->web_view);
  save_pages_then(pages, kSaveBeforeQuitWait, [this, then = std::move(then)](bool answered) {
    if (!answered) {
      std::fprintf(stderr, "morvel: quitting without the page's last edits: it did not say within %lld s that they are stored\n",
                   static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kSaveBeforeQuitWait).count()));
      std::fflush(stderr);
    }
    saving_before_quit_ = false;
    then();
  });
}

void ShellApp::handle_window_command(View& view, const Call& call, const Reply& reply) {
  GtkWindow* window = view.window;
  if (call.command == "start_dragging") {
    if (!view.last_press || view.last_press->button.button != 1 || !primary_button_held(view.last_press))
      return reply.reject("no button press to drag with");
    const GdkEventButton& press = view.last_press->button;
    gtk_window_begin_move_drag(window, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                               static_cast<gint>(press.y_root), press.time);
    return reply.resolve(nullptr);
  }
  if (call.command == "internal_toggle_maximize") {
    if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
    else gtk_window_maximize(window);
    return reply.resolve(nullptr);
  }
  if (call.command == "is_maximized") return reply.resolve(static_cast<bool>(gtk_window_is_maximized(window)));
  if (call.command == "title") return reply.resolve(std::string(gtk_window_get_title(window)));
  reply.reject(not_found_text("plugin:window|" + call.command));
}

WebKitWebContext* ShellApp::web_context() {
  if (web_context_) return web_context_;
  // The page's storage (local storage, origin-private files) lives in the program's
  // own data folder, the same on every start.
  const std::string data = data_dir() + "/webview";
  gchar* cache = g_build_filename(g_get_user_cache_dir(), context_.config.identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache, nullptr);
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

void ShellApp::serve(WebKitURISchemeRequest* request) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  const bool our_host = uri && g_uri_get_host(uri) && std::string_view(g_uri_get_host(uri)) == kPageHost;
  std::string query = uri && g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
  if (uri) g_uri_unref(uri);
  if (!our_host) return fail_request(request, "unknown host");

  const std::string path = webkit_uri_scheme_request_get_path(request);
  for (const auto& [prefix, handler] : routes_) {
    if (!path.starts_with(prefix)) continue;
    SchemeRequest scheme_request = read_scheme_request(request, path, std::move(query));
    if (View* view = view_of(webkit_uri_scheme_request_get_web_view(request))) scheme_request.window = view->label;
    g_object_ref(request);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto respond = [this, request, answered](SchemeResponse response) {
      if (answered->exchange(true)) return;
      post([request, response = std::move(response)]() mutable {
        finish_request(request, std::move(response));
        g_object_unref(request);
      });
    };
    try {
      handler(std::move(scheme_request), respond);
    } catch (const std::exception& e) {
      respond(SchemeResponse{500, {{"Content-Type", "text/plain; charset=utf-8"}}, e.what()});
    }
    return;
  }

  auto file = embed::resolve(context_.files, path);
  if (!file) return fail_request(request, "not found");
  if (!first_file_served_) {
    first_file_served_ = true;
    start_step("first file served");
  }
  SchemeResponse response;
  response.headers.emplace_back("Content-Type", std::string(embed::content_type(file->path)));
  response.body = std::move(file->bytes);
  finish_request(request, std::move(response));
}

WebKitWebView* ShellApp::create_web_view(View& view) {
  WebKitUserContentManager* content = make_content_manager(context_.injected_scripts);
  const std::string handler(kMessageHandler);
  g_signal_connect(content, ("script-message-received::" + handler).c_str(), G_CALLBACK(on_script_message), &view);
  webkit_user_content_manager_register_script_message_handler_in_world(content, handler.c_str(),
                                                                        std::string(kBridgeWorld).c_str());

  start_step("content manager made");
  WebKitSettings* settings = make_settings(options_.probe.console_to_stdout, options_.probe.mock_camera);
  start_step("settings made");
  const RenderingChoice& rendering = rendering_choice();
  apply_rendering(settings, rendering);
  if (options_.probe.on_settings) options_.probe.on_settings(settings);
  start_step("rendering " + std::string(rendering_name(rendering.rendering)) + " (" + rendering.reason + ")");
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(),
                                                "user-content-manager", content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  lock_navigation(web_view);
  allow_blank_windows(web_view, view.window);
  lend_page_services(web_view);
  print_without_holding_the_page(web_view);
  g_signal_connect(web_view, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer view_ptr) -> gboolean {
                     auto* v = static_cast<View*>(view_ptr);
                     if (v->last_press) gdk_event_free(v->last_press);
                     v->last_press = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
                     return FALSE;
                   }),
                   &view);
  // Runs before the web view takes the drop to the page: a file manager's drag carries
  // addresses only, and the page can read a dropped file only once the services know it.
  // A drag begun in this program (the page's own, whose addresses its script chose)
  // chooses no file: only the user's drag from another program does.
  g_signal_connect(web_view, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint, guint,
                                  gpointer view_ptr) {
                     if (gtk_drag_get_source_widget(drag)) return;
                     auto* v = static_cast<View*>(view_ptr);
                     gchar** uris = gtk_selection_data_get_uris(data);
                     if (!uris) return;
                     std::vector<std::string> paths;
                     for (gchar** uri = uris; *uri; ++uri) {
                       if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                         paths.emplace_back(path);
                         g_free(path);
                       }
                     }
                     g_strfreev(uris);
                     if (!paths.empty())
                       for (auto& listener : g_self->drop_listeners_) listener(v->label, paths);
                   }),
                   &view);
  g_signal_connect(web_view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer view_ptr) {
                     g_self->on_page_process_ended(*static_cast<View*>(view_ptr), reason);
                   }),
                   &view);
  g_signal_connect(web_view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* wv, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_COMMITTED) g_self->start_step("page committed");
                     if (event == WEBKIT_LOAD_FINISHED) {
                       g_self->network_watch_.arm();
                       const auto& script = g_self->options_.probe.after_load_script;
                       if (!script.empty())
                         webkit_web_view_evaluate_javascript(wv, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                             nullptr, nullptr);
                     }
                   }),
                   nullptr);
  return web_view;
}

std::optional<std::string> ShellApp::create_window(const WindowSettings& settings) {
  auto view = std::make_unique<View>();
  view->label = settings.label;
  GtkWidget* window = gtk_application_window_new(app_);
  if (!window) return "the window could not be created";
  start_step("window made");
  view->window = GTK_WINDOW(window);
  view->web_view = create_web_view(*view);
  if (!view->web_view) return "the web view could not be created";
  dress_window(view->window, GTK_WIDGET(view->web_view), settings, context_);
  const std::string label = settings.label;
  g_signal_connect_data(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer label_ptr) {
                          auto* name = static_cast<std::string*>(label_ptr);
                          if (auto it = g_self->views_.find(*name); it != g_self->views_.end()) {
                            g_self->page_gone(*it->second);
                            if (it->second->last_press) gdk_event_free(it->second->last_press);
                            g_self->views_.erase(it);
                          }
                        }),
                        new std::string(label), [](gpointer p, GClosure*) { delete static_cast<std::string*>(p); },
                        GConnectFlags(0));
  // The ✕, the window manager's close and Alt+F4 all ask this; the window goes once the
  // page has stored what it still holds.
  g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* closing, GdkEvent*, gpointer) -> gboolean {
                     g_self->after_pages_saved([closing] { gtk_widget_destroy(closing); });
                     return TRUE;
                   }),
                   nullptr);
  start_step("web view made");
  WebKitWebView* web_view = view->web_view;
  view->start_address = std::string(kPageOrigin) + "/" + settings.url;
  const std::string address = view->start_address;
  views_[label] = std::move(view);
  webkit_web_view_load_uri(web_view, address.c_str());
  start_step("page asked for");
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(web_view));
  start_step("window shown");
  return std::nullopt;
}

void ShellApp::on_activate(GtkApplication*, gpointer self_ptr) {
  auto* self = static_cast<ShellApp*>(self_ptr);
  if (self->started_) {
    if (auto* main = self->window("main")) gtk_window_present(main);
    return;
  }
  self->started_ = true;
  self->start_step("activated");
  auto fail = [self](const std::string& error) {
    report_fatal("Failed to setup app: " + error);
    self->exit_status_ = 101;
    g_application_quit(G_APPLICATION(self->app_));
  };
  for (const auto& settings : self->context_.config.windows) {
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
        return G_SOURCE_REMOVE;
      },
      self);
  if (self->options_.setup_hook && !self->options_.setup_hook(*self)) return fail("the setup hook failed");
}

int ShellApp::run() {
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
  g_signal_connect(quit_action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer self_ptr) {
                     auto* self = static_cast<ShellApp*>(self_ptr);
                     self->after_pages_saved([self] { g_application_quit(G_APPLICATION(self->app_)); });
                   }),
                   this);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(quit_action));
  g_object_unref(quit_action);
  const gchar* quit_keys[] = {"<Primary>q", nullptr};
  gtk_application_set_accels_for_action(app_, "app.quit", quit_keys);

  start_step("application made");
  for (auto& service : services_) {
    try {
      service->setup(*this);
      start_step(std::string(service->name()) + " service set up");
    } catch (const std::exception& e) {
      report_fatal("error while running the application: the " + std::string(service->name()) +
                   " service failed to start: " + e.what());
      return 101;
    }
  }

  if (options_.probe.on_setup) options_.probe.on_setup(*this);

  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  for (auto& fn : after_loop_) fn();
  if (exit_status_ != 0) return exit_status_;
  return status == 0 ? 0 : 101;
}

}  // namespace

int run_shell(AppContext context, ServiceList services, ShellOptions options) {
  // Lives until the process ends: a service's thread may still answer or emit while the
  // process exits, and must find the shell it posts to.
  g_self = new ShellApp(std::move(context), std::move(services), std::move(options));
  return g_self->run();
}

}  // namespace morvel::shell
