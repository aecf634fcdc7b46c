#pragma once
// One page's HTTP request on its own thread: every redirect's target must pass the
// scope, the head is published as soon as it is in, the body kept in a bounded buffer
// that the page drains chunk by chunk.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/outcome.hpp"
#include "services/http/fetch.hpp"
#include "services/http/types.hpp"
#include "services/http/url_scope.hpp"

namespace morvel::http {

class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  using HeadReply = std::function<void(Outcome<ResponseHead>)>;
  using ChunkReply = std::function<void(Outcome<BodyChunk>)>;

  // Largest piece one read hands out, and the unread bytes at which the
  // transfer waits for the page to catch up: what a body the page never reads
  // can hold (plus one network write of curl's, at most kNetworkPiece).
  static constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
  static constexpr std::size_t kHighWater = std::size_t{1} << 20;

  // `spec.url` must already be in scope. `finished` runs on the transfer's
  // thread as its last act; `slot` is let go with the transfer itself.
  static std::shared_ptr<Transfer> start(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post,
                                         std::shared_ptr<void> slot, std::function<void()> finished);

  // Each reply is posted once; a second call before the first is answered
  // replaces nothing and fails.
  void when_head(HeadReply reply);
  void read_chunk(ChunkReply reply);
  // Stops the transfer; waiting replies fail with "request cancelled".
  void cancel();

  Transfer(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post);

 private:
  void run(std::function<void()> finished);
  Status take_body(std::span<const char> bytes);
  bool cancelled();
  void publish_head(ResponseHead head);
  void fail(const std::string& message);
  void end_body();
  void answer_chunk_locked(std::unique_lock<std::mutex>& lock);

  RequestSpec spec_;
  UrlPatterns scope_;
  Limits limits_;
  Post post_;
  std::shared_ptr<void> slot_;
  std::chrono::steady_clock::time_point deadline_;

  std::mutex mutex_;
  std::condition_variable drained_;
  bool cancelled_ = false;
  std::optional<Outcome<ResponseHead>> head_;
  HeadReply waitingHead_;
  Bytes buffer_;
  std::size_t received_ = 0;
  bool ended_ = false;
  std::optional<std::string> bodyError_;
  ChunkReply waitingChunk_;
};

}  // namespace morvel::http
