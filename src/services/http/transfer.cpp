/*
 * Runs one request on a detached thread and passes its head and body to the page through posted
 * replies. The transfer's thread fills the buffer through take_body while read_chunk empties it,
 * and a full buffer makes the transfer's thread wait. The mutex guards the head, buffer, end and
 * error state and the two waiting replies. A reply is posted with the mutex released, because Post
 * may run it at once and it may call back into the transfer.
 */
#include "services/http/transfer.hpp"

#include <thread>

#include "services/http/url_scope.hpp"

namespace morvel::http {

std::shared_ptr<Transfer> Transfer::start(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post,
                                          std::shared_ptr<void> slot, std::function<void()> finished) {
  auto transfer = std::make_shared<Transfer>(std::move(spec), std::move(scope), limits, std::move(post));
  transfer->slot_ = std::move(slot);
  // The thread holds its own shared pointer, so the transfer outlives run even if the caller drops
  // the returned one. slot_ is set beforehand and is let go with the last pointer.
  std::thread([transfer, finished = std::move(finished)]() mutable { transfer->run(std::move(finished)); }).detach();
  return transfer;
}

// The deadline counts from construction, so redirects and time spent waiting for the page to read
// use it up too.
Transfer::Transfer(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post)
    : spec_(std::move(spec)),
      scope_(std::move(scope)),
      limits_(limits),
      post_(std::move(post)),
      deadline_(std::chrono::steady_clock::now() + limits.total_timeout) {}

void Transfer::run(std::function<void()> finished) {
  FetchRules rules;
  rules.limits = limits_;
  rules.deadline = deadline_;
  rules.follow = [this](const std::string& target) -> Outcome<std::string> {
    auto next = in_scope_url(target);
    if (!next || !scope_.permits(*next)) return Failure{scope_refusal(target)};
    // Hands back the normalized address that was checked, not the raw target, so the check and the
    // next request see the same text.
    return *next;
  };
  FetchHandlers handlers;
  handlers.on_head = [this](ResponseHead head) {
    publish_head(std::move(head));
    return Status(Done{});
  };
  handlers.on_body = [this](std::span<const char> bytes) { return take_body(bytes); };
  handlers.cancelled = [this] { return cancelled(); };
  if (auto done = fetch(spec_, rules, handlers); done)
    end_body();
  else
    fail(done.error());
  if (finished) finished();
}

Status Transfer::take_body(std::span<const char> bytes) {
  std::unique_lock lock(mutex_);
  // False only when the deadline passes with the buffer still full. Otherwise there were fewer
  // than 1048576 unread bytes, so one more piece of up to 65536 keeps the buffer below 1114112.
  if (!drained_.wait_until(lock, deadline_, [&] { return cancelled_ || buffer_.size() < kHighWater; }))
    return Failure{"request timed out: not finished within " + std::to_string(limits_.total_timeout.count()) + " ms"};
  if (cancelled_) return Failure{kCancelled};
  // received_ counts the whole body, including what the page has already read. A body of exactly
  // the limit passes.
  if (received_ + bytes.size() > limits_.max_body_bytes)
    return Failure{"response body is larger than the limit of " + std::to_string(limits_.max_body_bytes) + " bytes"};
  received_ += bytes.size();
  // Room for a full buffer once, so growth never doubles it.
  if (buffer_.capacity() < kHighWater + kNetworkPiece) buffer_.reserve(kHighWater + kNetworkPiece);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (waitingChunk_) answer_chunk_locked(lock);
  return Done{};
}

bool Transfer::cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void Transfer::publish_head(ResponseHead head) {
  HeadReply reply;
  {
    std::lock_guard lock(mutex_);
    head_ = Outcome<ResponseHead>(head);
    reply = std::move(waitingHead_);
    // A moved-from std::function has no specified state, so it is cleared to mark that nobody
    // waits.
    waitingHead_ = nullptr;
  }
  if (reply) post_([reply = std::move(reply), head = std::move(head)]() mutable { reply(std::move(head)); });
}

void Transfer::fail(const std::string& message) {
  HeadReply head_reply;
  ChunkReply chunk_reply;
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // A size-cap refusal set while receiving wins over curl's write error.
    text = bodyError_.value_or(message);
    // Once a head has been published it stays, and only body reads see the failure.
    if (!head_) {
      head_ = Outcome<ResponseHead>(Failure{text});
      head_reply = std::move(waitingHead_);
      waitingHead_ = nullptr;
    }
    bodyError_ = text;
    ended_ = true;
    chunk_reply = std::move(waitingChunk_);
    waitingChunk_ = nullptr;
    // Unread bytes are dropped, so the next read gets the error at once.
    buffer_.clear();
  }
  if (head_reply) post_([head_reply = std::move(head_reply), text] { head_reply(Failure{text}); });
  if (chunk_reply) post_([chunk_reply = std::move(chunk_reply), text] { chunk_reply(Failure{text}); });
}

void Transfer::end_body() {
  std::unique_lock lock(mutex_);
  ended_ = true;
  if (waitingChunk_) answer_chunk_locked(lock);
}

// Needs the lock held, a waiting reply, and either buffered bytes or ended_ set, since an empty
// buffer without an error is answered as the end of the body. The lock is released while posting,
// so state may have changed on return and callers touch nothing afterwards.
void Transfer::answer_chunk_locked(std::unique_lock<std::mutex>& lock) {
  ChunkReply reply = std::move(waitingChunk_);
  waitingChunk_ = nullptr;
  Outcome<BodyChunk> answer = Failure{""};
  if (!buffer_.empty()) {
    BodyChunk chunk;
    // With 1100000 bytes buffered, the first read takes 1048576 and the second swaps out the
    // remaining 51424.
    if (buffer_.size() <= kMaxChunk) {
      chunk.bytes.swap(buffer_);
    } else {
      chunk.bytes.assign(buffer_.begin(), buffer_.begin() + kMaxChunk);
      buffer_.erase(buffer_.begin(), buffer_.begin() + kMaxChunk);
    }
    answer = std::move(chunk);
    drained_.notify_all();
  } else if (bodyError_) {
    answer = Failure{*bodyError_};
  } else {
    answer = BodyChunk{{}, true};
  }
  lock.unlock();
  post_([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
  lock.lock();
}

void Transfer::when_head(HeadReply reply) {
  std::unique_lock lock(mutex_);
  if (head_) {
    // A copy, so later calls can be answered with the same head.
    auto answer = *head_;
    lock.unlock();
    post_([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
    return;
  }
  if (waitingHead_) {
    lock.unlock();
    post_([reply = std::move(reply)] { reply(Failure{"the response head is already awaited"}); });
    return;
  }
  waitingHead_ = std::move(reply);
}

void Transfer::read_chunk(ChunkReply reply) {
  std::unique_lock lock(mutex_);
  if (waitingChunk_) {
    lock.unlock();
    post_([reply = std::move(reply)] { reply(Failure{"a read of this body is already waiting"}); });
    return;
  }
  waitingChunk_ = std::move(reply);
  if (!buffer_.empty() || ended_) answer_chunk_locked(lock);
}

void Transfer::cancel() {
  {
    std::lock_guard lock(mutex_);
    if (ended_ && !bodyError_) {
      // Finished already: nothing to stop, later reads simply fail.
      bodyError_ = kCancelled;
      buffer_.clear();
      return;
    }
    // Only sets the flag. The transfer's thread sees it in take_body or when fetch asks, and then
    // fail answers the waiting replies.
    cancelled_ = true;
  }
  drained_.notify_all();
}

}  // namespace morvel::http
