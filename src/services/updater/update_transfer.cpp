#include "update_transfer.hpp"

#include <curl/curl.h>

#include <memory>

namespace morvel::updater {
namespace {

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Hop {
  CURL* curl = nullptr;
  const TransferLimits* limits = nullptr;
  const TransferSink* sink = nullptr;
  long status = 0;
  bool delivering = false;
  std::uint64_t received = 0;
  std::optional<Failure> failure;
};

bool isRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  std::string_view line(data, size * count);
  if (line != "\r\n" && line != "\n") return line.size();
  curl_easy_getinfo(hop.curl, CURLINFO_RESPONSE_CODE, &hop.status);
  if (hop.status < 200 || hop.status >= 300) return line.size();  // interim, redirect or error head
  curl_off_t length = -1;
  curl_easy_getinfo(hop.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0 && static_cast<std::uint64_t>(length) > hop.limits->maxBytes) {
    hop.failure =
        Failure{hop.limits->subject + " is larger than the allowed " + std::to_string(hop.limits->maxBytes) + " bytes"};
    return 0;
  }
  hop.delivering = true;
  if (hop.sink->started)
    hop.sink->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  return line.size();
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  std::size_t n = size * count;
  if (!hop.delivering) return isRedirect(hop.status) ? n : 0;
  hop.received += n;
  if (hop.received > hop.limits->maxBytes) {
    hop.failure =
        Failure{hop.limits->subject + " is larger than the allowed " + std::to_string(hop.limits->maxBytes) + " bytes"};
    return 0;
  }
  if (auto done = hop.sink->chunk(std::as_bytes(std::span(data, n))); !done) {
    hop.failure = done.failure();
    return 0;
  }
  return n;
}

void curlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

}  // namespace

Status transfer(std::string_view url, AddressPolicy policy, const TransferLimits& limits, const TransferSink& sink) {
  curlReady();
  std::string address(url);
  for (int hops = 0;; ++hops) {
    if (auto allowed = checkUpdateAddress(address, policy); !allowed) return allowed;
    std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl) return Failure{limits.subject + " could not start"};
    Hop hop;
    hop.curl = curl.get();
    hop.limits = &limits;
    hop.sink = &sink;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, policy.allowLoopbackHttp ? "https,http" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Morvel-updater");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    CURLcode code = curl_easy_perform(c);

    if (hop.failure) return *hop.failure;
    if (hop.delivering && code == CURLE_OK) return Done{};
    if (code != CURLE_OK && code != CURLE_WRITE_ERROR)
      return Failure{limits.subject + " from " + address +
                     " failed: " + (errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)))};
    if (isRedirect(hop.status)) {
      char* next = nullptr;
      curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
      if (!next) return Failure{"the update server sent a redirect without an address"};
      if (hops + 1 > limits.maxRedirects) return Failure{"the update server redirected too many times"};
      address = next;
      continue;
    }
    return Failure{"the update server answered HTTP " + std::to_string(hop.status) + " for " + address};
  }
}

Outcome<std::string> fetchText(std::string_view url, AddressPolicy policy, const TransferLimits& limits) {
  std::string body;
  TransferSink sink{
      .started = {},
      .chunk =
          [&](std::span<const std::byte> bytes) {
            body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return Status(Done{});
          },
  };
  if (auto done = transfer(url, policy, limits, sink); !done) return done.failure();
  return body;
}

}  // namespace morvel::updater
