/*
 * Streams one response body into a sink while holding it to the address policy, a 2xx status and a
 * byte limit. The handlers run inside http::fetch and share `own` and `received`: one that objects
 * stores its failure in `own` and returns it, and transfer reads `own` once fetch is back.
 * fetch_text takes the same path with a sink that gathers the pieces into a string.
 */
#include "services/updater/update_transfer.hpp"

#include <strings.h>

#include <charconv>

#include "services/http/fetch.hpp"

namespace morvel::updater {
namespace {

std::optional<std::uint64_t> content_length(const http::Headers& headers) {
  for (const auto& [name, value] : headers) {
    // HTTP header names ignore case; the size test first makes the 14-character comparison cover
    // the whole name.
    if (name.size() != 14 || strncasecmp(name.c_str(), "content-length", 14) != 0) continue;
    std::uint64_t length = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    // The number must reach the end of the value: "1024" counts, while "12, 12" stops at the comma
    // and is skipped, as is a number too large for 64 bits.
    if (ec == std::errc{} && end == value.data() + value.size()) return length;
  }
  return std::nullopt;
}

}  // namespace

Status transfer(std::string_view url, AddressPolicy policy, const TransferLimits& limits, const TransferSink& sink) {
  if (auto allowed = check_update_address(url, policy); !allowed) return allowed;
  const auto too_large = [&] {
    return Failure{limits.subject + " is larger than the allowed " + std::to_string(limits.max_bytes) + " bytes"};
  };
  // The updater's own verdicts go to the page as they are; the client's failures name the transfer.
  std::optional<Failure> own;
  std::uint64_t received = 0;

  http::FetchRules rules;
  rules.limits.connect_timeout = std::chrono::seconds(limits.connect_timeout_seconds);
  rules.limits.idle_timeout = std::chrono::seconds(limits.stall_seconds);
  rules.limits.total_timeout = std::chrono::seconds(limits.total_timeout_seconds);
  rules.limits.max_redirects = limits.max_redirects;
  // Zero has to leave the deadline unset, because now plus zero would already have passed.
  if (limits.total_timeout_seconds > 0) rules.deadline = std::chrono::steady_clock::now() + rules.limits.total_timeout;
  // This list knows only schemes, so with "http" let in, the host is still judged by
  // check_update_address.
  rules.protocols = policy.allow_loopback_http ? "https,http" : "https";
  rules.user_agent = "Morvel-updater";
  // The signed bytes, as the server holds them.
  rules.decompress = false;
  rules.follow = [&](const std::string& target) -> Outcome<std::string> {
    if (auto allowed = check_update_address(target, policy); !allowed) {
      own = allowed.failure();
      return allowed.failure();
    }
    return target;
  };

  http::FetchHandlers handlers;
  handlers.on_head = [&](http::ResponseHead head) -> Status {
    if (head.status < 200 || head.status >= 300)
      own = Failure{"the update server answered HTTP " + std::to_string(head.status) + " for " + head.url};
    const auto length = content_length(head.headers);
    // An announced length equal to the limit passes. Testing `own` first keeps a bad status from
    // being replaced by the size failure.
    if (!own && length && *length > limits.max_bytes) own = too_large();
    if (own) return *own;
    if (sink.started) sink.started(length);
    return Done{};
  };
  handlers.on_body = [&](std::span<const char> bytes) -> Status {
    // The announced length may be absent, so arriving bytes are counted too, and before the sink
    // is called: it is never handed a piece that goes past max_bytes.
    received += bytes.size();
    if (received > limits.max_bytes) own = too_large();
    if (!own) {
      if (auto taken = sink.chunk(std::as_bytes(bytes)); !taken) own = taken.failure();
    }
    if (own) return *own;
    return Done{};
  };

  http::RequestSpec request;
  request.url = std::string(url);
  auto done = http::fetch(std::move(request), rules, handlers);
  if (done) return done;
  if (own) return *own;
  return Failure{limits.subject + " from " + std::string(url) + " failed: " + done.error()};
}

Outcome<std::string> fetch_text(std::string_view url, AddressPolicy policy, const TransferLimits& limits) {
  std::string body;
  // `started` may stay empty because transfer tests it before calling; `chunk` is called without a
  // test, so a sink has to set it.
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
