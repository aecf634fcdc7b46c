#pragma once
// The program's one HTTP client over libcurl: the page's requests and the updater's
// downloads. Redirects are followed by hand, so that every hop's address passes the
// caller's check before anything is sent to it; the head and the body go to the caller
// as they come in.

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "base/outcome.hpp"
#include "services/http/types.hpp"

namespace morvel::http {

struct FetchRules {
  // Connect, idle, redirect and head-size limits; the body's cap is the body handler's.
  Limits limits;
  // However steadily bytes trickle in, the fetch fails once this passes.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  std::string protocols = "http,https";
  std::string user_agent;  // none when empty
  bool decompress = true;  // ask for a compressed body and hand it on decoded
  // Each redirect's target, resolved: the address to fetch next, or why not. The caller
  // checks the first address itself.
  std::function<Outcome<std::string>(const std::string& target)> follow;
};

struct FetchHandlers {
  // The final response's head (never a redirect's); a failure ends the fetch with its text.
  std::function<Status(ResponseHead head)> on_head;
  // Each piece of the body in order; a failure ends the fetch with its text. Time spent
  // here does not count as idle.
  std::function<Status(std::span<const char> bytes)> on_body;
  // Asked while the fetch runs; true ends it as "request cancelled".
  std::function<bool()> cancelled;
};

inline constexpr const char* kCancelled = "request cancelled";

// The most one network write of curl's hands the body handler.
inline constexpr std::size_t kNetworkPiece = std::size_t{64} << 10;

// Blocks until the body has ended (Done) or the fetch failed, with the text saying why.
Status fetch(RequestSpec request, const FetchRules& rules, const FetchHandlers& handlers);

}  // namespace morvel::http
