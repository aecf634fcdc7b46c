#pragma once
// How a native service plugs into the shell.
//
// Commands. A service owns the page commands "plugin:<name>|<command>" it declares in
// commands(), and declares only those its page calls: the program grants the window
// "main" exactly what the services declare (app_lib/grants.cpp). For every call the
// shell first checks the grants with the window label it knows for the calling view
// (never a label from the page); a command that is not granted never reaches a
// service. Then, if the service does not declare it, the page gets "Command
// plugin:<name>|<command> not found". Otherwise handle() runs on the main
// thread with the command (without the prefix), the page's JSON payload, the caller's
// window label and the grant's scope. Finish each call exactly once with
// reply.resolve(json) or reply.reject(text), from any thread: replies, events and
// channel messages reach the page in the order they were made. Bytes travel as
// base64 text in both directions (base/base64.hpp); a Uint8Array or ArrayBuffer the
// page passes arrives as base64 text.
//
// Events and channels. Shell::emit(event, payload) delivers to every page
// subscription of the event ("plugin:event|listen"); nothing is queued for pages that
// have not subscribed yet. A page passes a channel inside a payload (for example
// {onEvent: new __MORVEL__.Channel(fn), rid}); read it with Channel::from_json(payload
// ["onEvent"]) and send messages on it with Shell::send(channel, json).
//
// Routes. Shell::add_route("/prefix/", handler) serves extra paths on the page's own
// scheme (kPageOrigin below). The handler gets method, raw path, query, headers (names
// lower-cased; the web view leaves Origin out of same-origin requests, Referer then
// names the page) and a reader of the body (read it off the main thread), and answers
// once through `respond`, from any thread; "Cache-Control: no-store" is added unless
// the handler sets it. An answer given inside the handler is given as the handler
// returns, so a request refused at once frees its body before the next one arrives.
// A response can stay open for as long as its requester lives (held_open) and tell
// when that ended (on_closed). WebKit takes any other answer's body at once and keeps
// it until the page has read it, which the shell cannot see.
//
// Page lifetime. Service::on_page_gone(window) runs when the document in a window goes
// away (reload, navigation, the page process ended, the window closed), so a service
// can drop what that page started.
//
// Page side. The shell defines window.__MORVEL__ (read-only) before the page's first
// script: invoke(command, args) -> Promise (rejects with the refusal or error text),
// listen(event, handler) -> Promise<eventId>, unlisten(event, eventId) -> Promise, and
// the Channel class (new Channel(onmessage)).
//
// Registration. Services are created in order in src/app_lib/services.cpp, the one list
// of them. A service's code lives in src/services/<name>/ with its own CMakeLists.txt
// that defines a static library; src/services/CMakeLists.txt adds the folder and the
// root CMakeLists.txt links the library into morvel_app. Its tests go under tests/host/,
// added with morvel_add_gtest(<name> SOURCES ... LIBS ...).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;

namespace morvel::shell {

using json = nlohmann::json;

// Scheme, host and origin of the page; the same on every start, so its storage persists.
inline constexpr std::string_view kPageScheme = "morvel-app";
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kPageOrigin = "morvel-app://localhost";

// Allow and deny entries of the grant that let a call through (each an object, such
// as {"url": "https://**"}); command scope and the service's global scope merged.
struct Scope {
  std::vector<json> allow;
  std::vector<json> deny;
};

struct Call {
  std::string command;  // "fetch" for "plugin:http|fetch"
  json payload;         // the page's argument object; null when it passed none
  std::string window;   // label of the calling window, e.g. "main"
  Scope scope;
};

// One-shot answer to a call; copies share the answer. Usable from any thread.
// A call whose every Reply copy is dropped unanswered is rejected with an error.
class Reply {
 public:
  struct State;
  explicit Reply(std::shared_ptr<State> state);
  void resolve(json value) const;
  void reject(std::string message) const;

 private:
  std::shared_ptr<State> state_;
};

// A message channel the page created and passed in a payload.
struct Channel {
  std::uint64_t id = 0;
  std::string window;  // window of the page that owns it

  // The payload value the page's Channel object became; nullopt for anything else.
  static std::optional<Channel> from_json(const json& value, std::string window = "main");
  friend bool operator==(const Channel&, const Channel&) = default;
};

// Where a drop landed is in the page's own units (CSS pixels from the top left of its
// viewport), as its drop event's clientX and clientY say.
struct FileDrop {
  std::vector<std::string> paths;
  double x = 0;
  double y = 0;
};

struct SchemeRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // as requested, still percent-encoded, e.g. "/db/darvo1.db"
  std::string query;   // text after "?", empty when none
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;                                          // used when read_body is not set (tests)
  std::string window;                                        // label of the requesting view; empty when unknown
  // Reads the body once, from any thread; nullopt when it holds more than `limit`
  // bytes or cannot be read.
  std::function<std::optional<std::string>(std::size_t limit)> read_body;

  // First value of a header by lower-case name; nullopt when absent.
  std::optional<std::string> header(std::string_view lower_name) const;
  // The body through read_body, else `body`; nullopt when larger than `limit`.
  std::optional<std::string> take_body(std::size_t limit);
};

struct SchemeResponse {
  SchemeResponse() = default;
  SchemeResponse(int status_code, std::vector<std::pair<std::string, std::string>> header_list, std::string text = {})
      : status(status_code), headers(std::move(header_list)), body(std::move(text)) {}

  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. {"Content-Type", "..."}
  std::string body;
  // The body (at most 4 KiB then) stays open after its bytes until the request is
  // cancelled: when the worker or page that asked ends, reloads or goes away. So the
  // answer lives exactly as long as its requester, which nothing in the page can fake.
  bool held_open = false;
  // For an answer held open: runs once, on the main thread, when its request ended.
  std::function<void()> on_closed;
};

using Respond = std::function<void(SchemeResponse)>;  // call once, from any thread
using RouteHandler = std::function<void(SchemeRequest request, Respond respond)>;

// What the shell offers to services. All members may be called from any thread
// unless noted.
class Shell {
 public:
  virtual ~Shell() = default;

  virtual void emit(std::string event, json payload) = 0;
  virtual void send(const Channel& channel, json message) = 0;
  // Runs fn on the main thread after everything queued before it.
  virtual void post(std::function<void()> fn) = 0;

  // Main thread, during setup: serves paths that begin with `path_prefix`.
  virtual void add_route(std::string path_prefix, RouteHandler handler) = 0;

  // The service's entry of the compiled-in configuration; null when it has none.
  virtual json service_config(std::string_view service_name) const = 0;
  // The program's own folder in the user's data directory (created on demand).
  virtual std::string data_dir() const = 0;
  // The process's command line, as started (argv[0] first).
  virtual std::vector<std::string> arguments() const = 0;

  // Main thread only. The window with this label, nullptr while it does not exist.
  virtual GtkWindow* window(std::string_view label) const = 0;
  virtual GtkApplication* application() const = 0;
  // Ends the event loop; the process then exits with status 0.
  virtual void quit() = 0;
  // Main thread, once the event loop has ended, before the process exits.
  virtual void after_loop(std::function<void()> fn) = 0;
  // Main thread, during setup: `fn` hears of every drop from another program on a
  // window's page as the user lets go (never of a drag that only passed over it): the
  // local paths it carried, none when it carried no file, and where it landed.
  using DropListener = std::function<void(std::string_view window, const FileDrop& drop)>;
  virtual void on_files_dropped(DropListener fn) { (void)fn; }
};

class Service {
 public:
  virtual ~Service() = default;
  virtual std::string_view name() const = 0;  // "http", "deep-link", ...
  // The page commands it answers, without the prefix ("fetch" for "plugin:http|fetch").
  virtual std::vector<std::string_view> commands() const = 0;
  bool provides(std::string_view command) const;
  // Main thread, once, in registration order, before the event loop runs.
  virtual void setup(Shell& shell) { (void)shell; }
  virtual void handle(Call call, Reply reply) = 0;
  // Main thread, after a page in `window` subscribed to `event` ("plugin:event|listen"),
  // so a service can deliver what it held back until someone listens.
  virtual void on_listen(std::string_view event, std::string_view window) {
    (void)event;
    (void)window;
  }
  // Main thread, when the document shown in `window` went away: cancel and free what
  // it started. Replies to its calls no longer reach anyone.
  virtual void on_page_gone(std::string_view window) { (void)window; }
};

using ServiceList = std::vector<std::unique_ptr<Service>>;

}  // namespace morvel::shell
