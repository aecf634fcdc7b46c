// Serving the page scheme: the services' routes first, then the page's embedded files.
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "embed/content_type.h"
#include "embed/resolve.h"
#include "shell/scheme_io.h"
#include "shell/shell_app.hpp"

namespace morvel::shell {

// Routes are tried in the order they were added and the first match wins, so "/a/b/" must be added
// before "/a/" to get any requests.
void ShellApp::add_route(std::string path_prefix, RouteHandler handler) {
  routes_.emplace_back(std::move(path_prefix), std::move(handler));
}

void ShellApp::serve(WebKitURISchemeRequest* request) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  const bool our_host = uri && g_uri_get_host(uri) && std::string_view(g_uri_get_host(uri)) == kPageHost;
  // Copied before the unref below, because the text belongs to the parsed address.
  std::string query = uri && g_uri_get_query(uri) ? g_uri_get_query(uri) : "";
  if (uri) g_uri_unref(uri);
  if (!our_host) return fail_request(request, "unknown host");

  const std::string path = webkit_uri_scheme_request_get_path(request);
  // A page that started its store again in place brings up a new network process.
  if (watch_next_network_process_) {
    network_watch_.arm();
    // Stays set while no process is found, so the following requests try again until one is
    // watched.
    watch_next_network_process_ = !network_watch_.watching();
  }
  for (const auto& [prefix, handler] : routes_) {
    if (!path.starts_with(prefix)) continue;
    // The query can be moved away inside the loop, because the first matching route ends it with a
    // return.
    SchemeRequest scheme_request = read_scheme_request(request, path, std::move(query));
    if (View* view = view_of(webkit_uri_scheme_request_get_web_view(request))) scheme_request.window = view->label;
    // The handler may answer long after this method has returned. This reference keeps the request
    // until then, and whichever path finishes the request gives it back.
    g_object_ref(request);
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // An answer the handler gives at once is given before the next request comes in:
    // WebKit holds a request's whole body until it is answered.
    auto at_once = std::make_shared<std::optional<SchemeResponse>>();
    auto in_handler = std::make_shared<bool>(true);
    const auto main_thread = std::this_thread::get_id();
    auto respond = [this, request, answered, at_once, in_handler, main_thread](SchemeResponse response) {
      // The first answer wins, from whatever thread. This also covers a handler that answers and
      // then throws: the 500 below is then ignored.
      if (answered->exchange(true)) return;
      if (response.status < 400) ++route_answers_;
      // The thread is compared first, so the plain bool is read on the main thread alone. An
      // answer given there during the handler is kept for the end of this method; a later one, or
      // one from another thread, is posted.
      if (std::this_thread::get_id() == main_thread && *in_handler) {
        *at_once = std::move(response);
        return;
      }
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
    *in_handler = false;
    if (*at_once) {
      finish_request(request, std::move(**at_once));
      g_object_unref(request);
    }
    return;
  }

  // Reached only when no route's prefix matched: a route that answers 404 does not fall back to
  // the embedded files.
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

}  // namespace morvel::shell
