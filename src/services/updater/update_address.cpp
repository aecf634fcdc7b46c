/*
 * Parses an address with libcurl and judges it by scheme and, for plain HTTP, by policy and host.
 * The transfer code asks about the first address and then about the target of each redirect.
 */
#include "services/updater/update_address.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <string>

namespace morvel::updater {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextFree {
  void operator()(char* p) const { curl_free(p); }
};

std::string part(CURLU* url, CURLUPart which) {
  char* raw = nullptr;
  // A part that is missing comes back as an empty string, which equals no scheme or host compared
  // below.
  if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) return {};
  std::unique_ptr<char, TextFree> owned(raw);
  return raw;
}

bool is_loopback(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace

Status check_update_address(std::string_view url, AddressPolicy policy) {
  std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
  std::string text(url);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return Failure{"the update address is not a valid address: " + text};
  auto scheme = part(parsed.get(), CURLUPART_SCHEME);
  if (scheme == "https") return Done{};
  if (scheme == "http" && policy.allow_loopback_http && is_loopback(part(parsed.get(), CURLUPART_HOST))) return Done{};
  return Failure{"the update address must use https: " + text};
}

}  // namespace morvel::updater
