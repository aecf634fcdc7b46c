#include "shell/scheme_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

#include <gio/gunixinputstream.h>
#include <glib-unix.h>

namespace morvel::shell {
namespace {

// Reads at most `limit` bytes; nullopt when there are more or the stream fails.
std::optional<std::string> read_stream(GInputStream* stream, std::size_t limit) {
  std::string body;
  char buffer[65536];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n < 0) return std::nullopt;
    if (n == 0) return body;
    if (body.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    body.append(buffer, static_cast<std::size_t>(n));
  }
}

// A pipe whose read end is the answer: the web view reads `first`, then waits on it
// until the request is cancelled and it drops the stream. The write end then reports
// an error, and the answer is closed.
// Nothing, having closed it at once, when the pipe cannot be made.
GInputStream* held_stream(const std::string& first, std::function<void()> on_closed) {
  int fds[2];
  const auto failed = [&] {
    if (on_closed) on_closed();
    return nullptr;
  };
  if (first.size() > 4096 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return failed();
  if (!first.empty() && write(fds[1], first.data(), first.size()) != static_cast<ssize_t>(first.size())) {
    close(fds[0]);
    close(fds[1]);
    return failed();
  }
  g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fds[1], static_cast<GIOCondition>(G_IO_ERR | G_IO_HUP),
      [](gint fd, GIOCondition, gpointer data) {
        close(fd);
        auto* closed = static_cast<std::function<void()>*>(data);
        if (*closed) (*closed)();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(on_closed)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  return g_unix_input_stream_new(fds[0], TRUE);
}

}  // namespace

SchemeRequest read_scheme_request(WebKitURISchemeRequest* request, std::string path, std::string query) {
  SchemeRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method ? method : "GET";
  out.path = std::move(path);
  out.query = std::move(query);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char *name = nullptr, *value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string lower(name);
      for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
      out.headers.emplace_back(std::move(lower), value);
    }
  }
  // The stream is taken here, on the main thread, and read wherever the handler
  // calls the reader: a large body must not hold up the window.
  std::shared_ptr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request), [](GInputStream* s) {
    if (s) g_object_unref(s);
  });
  out.read_body = [stream](std::size_t limit) -> std::optional<std::string> {
    if (!stream) return std::string();
    return read_stream(stream.get(), limit);
  };
  return out;
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  GInputStream* stream = nullptr;
  gint64 size = -1;
  if (response.held_open) {
    stream = held_stream(response.body, std::move(response.on_closed));
    if (!stream) return fail_request(request, "cannot hold the answer open");
  } else {
    size = static_cast<gint64>(response.body.size());
    auto* owned = new std::string(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
  }
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
  // Content-Type goes into the headers: a separate content-type call does not survive them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  bool has_cache_control = false;
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Cache-Control") == 0) has_cache_control = true;
  }
  if (!has_cache_control) soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
  g_object_unref(stream);
}

void fail_request(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace morvel::shell
