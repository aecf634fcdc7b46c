/*
 * Runs one HTTP request to its end on the calling thread, with libcurl doing the transfer and this
 * code following redirects. Each hop gets a fresh Hop, whose methods curl calls during the
 * transfer to parse the head, pass the body on and watch the time limits. A callback that stops
 * the transfer first records why, and fetch turns that into the failure text. A redirect rewrites
 * the request and goes round again; the first other response ends the loop.
 */
#include "services/http/fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>

#include "services/http/status_text.hpp"
#include "services/http/url_scope.hpp"

namespace morvel::http {
namespace {

bool equals_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

void remove_headers(Headers& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [&](const auto& h) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equals_ignore_case(h.first, n); });
  });
}

// Other 3xx codes, such as 304, go to the caller as ordinary responses.
bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void curl_ready() {
  // A local static, so that fetches starting on several threads at once still initialise curl
  // once.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

// One request and its response; a redirect makes the next hop.
struct Hop {
  const FetchRules* rules = nullptr;
  const FetchHandlers* handlers = nullptr;
  long status = 0;
  std::string status_text;
  Headers headers;
  std::optional<std::string> location;
  bool headers_done = false;
  bool redirect = false;
  std::string url;
  // Bytes received and sent so far, as last seen by on_progress; a change in the sum counts as
  // activity.
  std::uint64_t moved = 0;
  std::chrono::steady_clock::time_point last_activity;
  bool idle = false;
  bool overdue = false;
  std::size_t head_bytes = 0;
  bool head_too_large = false;
  std::optional<std::string> refused;  // a handler's failure, which ends the fetch with its text

  bool cancelled() const { return handlers->cancelled && handlers->cancelled(); }

  // Curl calls this once per header line, line ending included. Returning anything but `size`
  // makes curl abort the transfer, which is how a too large or refused head ends it.
  std::size_t on_header_line(const char* data, std::size_t size) {
    std::string_view line(data, size);
    if (headers_done) return size;  // trailers
    // Interim responses and redirects count too: one hop's whole head is bounded.
    head_bytes += size;
    if (head_bytes > rules->limits.max_header_bytes) {
      head_too_large = true;
      return 0;
    }
    if (line.rfind("HTTP/", 0) == 0) {
      // A new response begins (after a 1xx one, say): start its head afresh.
      headers.clear();
      location.reset();
      auto first_space = line.find(' ');
      std::string_view rest = first_space == std::string_view::npos ? "" : line.substr(first_space + 1);
      // "HTTP/1.1 404 Not Found" gives 404 and "Not Found". "HTTP/2 200" has no reason text, so
      // the canonical one is filled in.
      status = std::strtol(std::string(rest.substr(0, 3)).c_str(), nullptr, 10);
      status_text = rest.size() > 3 ? trim(rest.substr(3)) : "";
      if (status_text.empty()) status_text = canonical_reason(status);
      return size;
    }
    if (trim(line).empty()) {
      if (status >= 100 && status < 200) return size;  // interim response
      headers_done = true;
      // A redirect status without a Location has nowhere to go and is delivered as the final
      // response.
      if (is_followed_redirect(status) && location) {
        redirect = true;
        return size;
      }
      if (handlers->on_head) {
        // Reached only for the final response and before any of its body, so the caller never sees
        // the head of a followed hop.
        if (auto taken = handlers->on_head(ResponseHead{status, status_text, url, headers}); !taken) {
          refused = taken.error();
          return 0;
        }
      }
      return size;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      if (!headers.empty() && (line.front() == ' ' || line.front() == '\t'))
        headers.back().second.append(" ").append(trim(line));  // folded continuation
      return size;
    }
    std::string name = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (equals_ignore_case(name, "Location")) location = value;
    headers.emplace_back(std::move(name), std::move(value));
    return size;
  }

  std::size_t on_body_bytes(const char* data, std::size_t size) {
    if (redirect) return size;  // the redirect's own body is never shown
    if (handlers->on_body) {
      if (auto taken = handlers->on_body(std::span(data, size)); !taken) {
        refused = taken.error();
        return 0;
      }
    }
    last_activity = std::chrono::steady_clock::now();  // time the handler took is not idle
    return size;
  }

  // False stops the fetch: cancelled, idle for longer than allowed, or past its deadline.
  bool on_progress(std::uint64_t now_moved) {
    // Curl keeps calling this during the transfer, also while no data arrives, so a silent server
    // cannot hold off a cancel or a time limit.
    if (cancelled()) return false;
    auto now = std::chrono::steady_clock::now();
    // The deadline is a fixed moment shared by all hops, so redirects cannot extend it; the idle
    // time starts anew with each hop.
    if (now >= rules->deadline) {
      overdue = true;
      return false;
    }
    if (now_moved != moved) {
      moved = now_moved;
      last_activity = now;
    } else if (now - last_activity > rules->limits.idle_timeout) {
      idle = true;
      return false;
    }
    return true;
  }
};

std::string total_limit_text(const FetchRules& rules) {
  return "request timed out: not finished within " + std::to_string(rules.limits.total_timeout.count()) + " ms";
}

}  // namespace

// Blocks until the response is complete or has failed, and calls the handlers on this same thread.
// A failure can come after on_body has already taken part of the body.
Status fetch(RequestSpec request, const FetchRules& rules, const FetchHandlers& handlers) {
  curl_ready();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return Failure{"request failed: could not start a transfer"};
  RequestSpec current = std::move(request);
  for (int redirects = 0;; ++redirects) {
    // Clears the options of the previous hop, such as its method and body, but keeps open
    // connections for reuse.
    curl_easy_reset(easy.get());
    CURL* c = easy.get();
    Hop hop;
    hop.rules = &rules;
    hop.handlers = &handlers;
    hop.url = current.url;
    char error_text[CURL_ERROR_SIZE] = {0};

    std::unique_ptr<curl_slist, ListDeleter> header_list;
    for (const auto& [name, value] : current.headers) {
      // Curl takes "Name;" as a header with an empty value; "Name:" would drop the header instead.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      header_list.reset(curl_slist_append(header_list.release(), line.c_str()));
    }

    curl_easy_setopt(c, CURLOPT_URL, current.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, rules.protocols.c_str());
    // Curl must not follow redirects itself, or the next address would skip rules.follow and the
    // header removal below.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for timeouts, which does not work well with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(rules.limits.connect_timeout.count()));
    if (rules.decompress) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    if (!rules.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, rules.user_agent.c_str());
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(kNetworkPiece));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, header_list.get());
    if (current.method == "GET") {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (current.method == "HEAD") {
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, current.method.c_str());
    }
    if (current.body) {
      // The explicit size lets the body hold NUL bytes. Curl does not copy the data, so
      // current.body must stay unchanged until the transfer is over.
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(current.body->size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, current.body->data());
    }

    curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(
        c, CURLOPT_HEADERFUNCTION,
        +[](char* d, size_t s, size_t n, void* h) -> size_t { return static_cast<Hop*>(h)->on_header_line(d, s * n); });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(
        c, CURLOPT_WRITEFUNCTION,
        +[](char* d, size_t s, size_t n, void* h) -> size_t { return static_cast<Hop*>(h)->on_body_bytes(d, s * n); });
    // Curl leaves progress calls off by default; without this, on_progress would not run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &hop);
    curl_easy_setopt(
        c, CURLOPT_XFERINFOFUNCTION, +[](void* h, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) -> int {
          return static_cast<Hop*>(h)->on_progress(static_cast<std::uint64_t>(down + up)) ? 0 : 1;
        });

    hop.last_activity = std::chrono::steady_clock::now();
    CURLcode rc = curl_easy_perform(c);
    // A handler's refusal says best what went wrong, even when a cancel came meanwhile.
    if (hop.refused) return Failure{*hop.refused};
    // Asked again after the transfer, so a cancel that came with the last bytes still wins over
    // success. These causes are tested before `rc`, which would only say that a callback stopped
    // the transfer.
    if (hop.cancelled()) return Failure{kCancelled};
    if (hop.idle)
      return Failure{"request timed out: nothing received for " + std::to_string(rules.limits.idle_timeout.count()) +
                     " ms"};
    if (hop.overdue) return Failure{total_limit_text(rules)};
    // curl refuses a single header line past its own bound as running out of memory.
    if (hop.head_too_large || (rc == CURLE_OUT_OF_MEMORY && !hop.headers_done))
      return Failure{"response headers too large (more than " + std::to_string(rules.limits.max_header_bytes) +
                     " bytes)"};
    if (rc != CURLE_OK) {
      // The error buffer has more detail than the code's general text, but curl may leave it
      // empty.
      std::string detail = error_text[0] ? error_text : curl_easy_strerror(rc);
      return Failure{(rc == CURLE_OPERATION_TIMEDOUT ? "request timed out: " : "request failed: ") + detail};
    }
    if (!hop.redirect) return Done{};

    // With a limit of 5, five redirects are followed and the sixth fails.
    if (redirects + 1 > rules.limits.max_redirects)
      return Failure{"too many redirects (more than " + std::to_string(rules.limits.max_redirects) + ")"};
    // A Location may be relative, so it is resolved against the address of this hop, not the first
    // one.
    auto target = resolve_location(current.url, *hop.location);
    if (!target) return Failure{"invalid redirect address: " + quoted_input(*hop.location)};
    auto next = rules.follow ? rules.follow(*target) : Outcome<std::string>(*target);
    if (!next) return next.failure();
    // A POST answered with 301 or 302 goes on as a GET, while a PUT keeps its method and body. 303
    // turns all but HEAD into GET; 307 and 308 change nothing.
    bool to_get = hop.status == 303 ? current.method != "HEAD"
                                    : (hop.status == 301 || hop.status == 302) && current.method == "POST";
    if (to_get) {
      current.method = "GET";
      current.body.reset();
      // These headers described the body that was just dropped.
      remove_headers(current.headers,
                     {"Content-Type", "Content-Length", "Content-Encoding", "Content-Language", "Content-Location"});
    }
    // Compares with the address just left, so it must come before current.url changes. Credentials
    // removed here stay removed, even if a later hop leads back to the first origin.
    if (!same_origin(current.url, next.value()))
      remove_headers(current.headers, {"Authorization", "Cookie", "Proxy-Authorization"});
    current.url = next.value();
  }
}

}  // namespace morvel::http
