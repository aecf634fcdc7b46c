#pragma once
// What a request and its response are made of, as the HTTP commands carry them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvel::http {

using Bytes = std::vector<std::uint8_t>;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct RequestSpec {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::optional<Bytes> body;
};

struct Limits {
  std::chrono::milliseconds connect_timeout{30'000};
  // A transfer that moves no byte for this long fails (checked about once a second).
  std::chrono::milliseconds idle_timeout{60'000};
  // However steadily bytes trickle in, a transfer ends this long after it began.
  std::chrono::milliseconds total_timeout{300'000};
  int max_redirects = 20;
  std::size_t max_body_bytes = std::size_t{256} << 20;
  // The status line and header lines of one response.
  std::size_t max_header_bytes = std::size_t{256} << 10;
  // Requests and unread bodies one page may hold at once; each holds a thread
  // and up to about a megabyte of buffered body.
  std::size_t max_open_transfers = 16;
};

struct ResponseHead {
  long status = 0;
  std::string status_text;
  std::string url;  // the final address, after redirects
  Headers headers;
};

struct BodyChunk {
  Bytes bytes;
  bool end = false;
};

// Runs a completion on the thread that owns the commands (the main thread in
// the program; the calling thread in tests).
using Post = std::function<void(std::function<void()>)>;

}  // namespace morvel::http
