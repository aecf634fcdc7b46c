#pragma once
// Fetching the manifest and the package through the program's HTTP client. Every
// redirect's target is checked against the address policy; TLS is always verified.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/outcome.hpp"
#include "services/updater/update_address.hpp"

namespace morvel::updater {

struct TransferLimits {
  std::string subject = "the update download";  // names the transfer in errors
  std::uint64_t max_bytes = 0;
  long connect_timeout_seconds = 15;
  long total_timeout_seconds = 0;  // 0: no overall limit, only the stall limit
  long stall_seconds = 60;         // abort when nothing arrives for this long
  int max_redirects = 5;
};

struct TransferSink {
  // Once, when the final response's head has arrived; the length when the server sent one.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  // Each piece of the body in order; a failure aborts the transfer.
  std::function<Status(std::span<const std::byte>)> chunk;
};

Status transfer(std::string_view url, AddressPolicy policy, const TransferLimits& limits, const TransferSink& sink);

// A whole small body as text.
Outcome<std::string> fetch_text(std::string_view url, AddressPolicy policy, const TransferLimits& limits);

}  // namespace morvel::updater
