/*
 * Decides which addresses a request may go to. An address is parsed by libcurl, limited to http
 * and https with a host, and written back in libcurl's form; the glob patterns are matched against
 * that form. Redirect targets are resolved and origins compared with the same parser.
 */
#include "services/http/url_scope.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "base/outcome.hpp"

namespace morvel::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// Gives nothing when the part is absent. libcurl allocates the text, so it is copied and then
// released with curl_free.
std::optional<std::string> part(CURLU* u, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(u, which, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::optional<std::string> in_scope(CURLU* u) {
  auto scheme = part(u, CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  auto host = part(u, CURLUPART_HOST);
  if (!host || host->empty()) return std::nullopt;
  return part(u, CURLUPART_URL);
}

}  // namespace

// The parser takes a C string, which ends at the first NUL, so the rest would go unchecked. The
// encoded form "%00" is refused anywhere in the address.
bool holds_nul(std::string_view url) {
  return url.find('\0') != std::string_view::npos || url.find("%00") != std::string_view::npos;
}

std::optional<std::string> in_scope_url(std::string_view url) {
  if (holds_nul(url)) return std::nullopt;
  Url u(curl_url());
  std::string text(url);
  // Parse any scheme so that "ftp://x" is refused by the scope, not by the parser.
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  return in_scope(u.get());
}

std::string scope_refusal(std::string_view url) {
  return "url not allowed on the configured scope: " + quoted_input(url);
}

// With a base path of /a/b, the location "c" gives /a/c and "/c" gives /c. The result may have any
// scheme; checking it against the scope is left to the caller.
std::optional<std::string> resolve_location(std::string_view base, std::string_view location) {
  if (holds_nul(base) || holds_nul(location)) return std::nullopt;
  Url u(curl_url());
  std::string b(base), loc(location);
  if (curl_url_set(u.get(), CURLUPART_URL, b.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  // Setting a URL on a handle that holds one resolves it relative to the old one.
  if (curl_url_set(u.get(), CURLUPART_URL, loc.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  return part(u.get(), CURLUPART_URL);
}

}  // namespace morvel::http

namespace morvel::http {

// Compares scheme, host and port as text and ignores path and query. Two addresses that cannot be
// parsed are not the same origin.
bool same_origin(std::string_view a, std::string_view b) {
  auto origin_of = [](std::string_view text) -> std::optional<std::string> {
    Url u(curl_url());
    std::string t(text);
    if (curl_url_set(u.get(), CURLUPART_URL, t.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    char* port = nullptr;
    std::string p;
    // Fills in the scheme's default port, so https without a port equals https with 443.
    if (curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      p = port;
      curl_free(port);
    }
    auto scheme = part(u.get(), CURLUPART_SCHEME);
    auto host = part(u.get(), CURLUPART_HOST);
    if (!scheme || !host) return std::nullopt;
    return *scheme + "://" + *host + ":" + p;
  };
  auto oa = origin_of(a), ob = origin_of(b);
  return oa && ob && *oa == *ob;
}

}  // namespace morvel::http

namespace morvel::http {

bool glob_matches(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  // Must be tested before the single star, which would stop at a slash.
  if (pattern.starts_with("**")) {
    for (size_t i = 0; i <= text.size(); ++i)
      if (glob_matches(pattern.substr(2), text.substr(i))) return true;
    return false;
  }
  if (pattern.front() == '*') {
    for (size_t i = 0; i <= text.size(); ++i) {
      if (glob_matches(pattern.substr(1), text.substr(i))) return true;
      if (i < text.size() && text[i] == '/') return false;
    }
    return false;
  }
  if (text.empty()) return false;
  // A question mark stands for exactly one character, a slash included.
  if (pattern.front() != '?' && pattern.front() != text.front()) return false;
  return glob_matches(pattern.substr(1), text.substr(1));
}

// Deny wins over allow, and an empty allow list permits nothing.
bool UrlPatterns::permits(std::string_view url) const {
  auto normal = in_scope_url(url);
  if (!normal) return false;
  auto matches = [&](const std::string& p) { return glob_matches(p, *normal); };
  return std::any_of(allow.begin(), allow.end(), matches) && std::none_of(deny.begin(), deny.end(), matches);
}

}  // namespace morvel::http
