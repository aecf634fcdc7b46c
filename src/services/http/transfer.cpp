#include "services/http/transfer.hpp"

#include <thread>

#include "services/http/url_scope.hpp"

namespace morvel::http {

std::shared_ptr<Transfer> Transfer::start(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post,
                                          std::shared_ptr<void> slot, std::function<void()> finished) {
  auto transfer = std::make_shared<Transfer>(std::move(spec), std::move(scope), limits, std::move(post));
  transfer->slot_ = std::move(slot);
  std::thread([transfer, finished = std::move(finished)]() mutable { transfer->run(std::move(finished)); }).detach();
  return transfer;
}

Transfer::Transfer(RequestSpec spec, UrlPatterns scope, const Limits& limits, Post post)
    : spec_(std::move(spec)),
      scope_(std::move(scope)),
      limits_(limits),
      post_(std::move(post)),
      deadline_(std::chrono::steady_clock::now() + limits.totalTimeout) {}

void Transfer::run(std::function<void()> finished) {
  FetchRules rules;
  rules.limits = limits_;
  rules.deadline = deadline_;
  rules.follow = [this](const std::string& target) -> Outcome<std::string> {
    auto next = inScopeUrl(target);
    if (!next || !scope_.permits(*next)) return Failure{scopeRefusal(target)};
    return *next;
  };
  FetchHandlers handlers;
  handlers.on_head = [this](ResponseHead head) {
    publishHead(std::move(head));
    return Status(Done{});
  };
  handlers.on_body = [this](std::span<const char> bytes) { return takeBody(bytes); };
  handlers.cancelled = [this] { return cancelled(); };
  if (auto done = fetch(spec_, rules, handlers); done)
    endBody();
  else
    fail(done.error());
  if (finished) finished();
}

Status Transfer::takeBody(std::span<const char> bytes) {
  std::unique_lock lock(mutex_);
  if (!drained_.wait_until(lock, deadline_, [&] { return cancelled_ || buffer_.size() < kHighWater; }))
    return Failure{"request timed out: not finished within " + std::to_string(limits_.totalTimeout.count()) + " ms"};
  if (cancelled_) return Failure{kCancelled};
  if (received_ + bytes.size() > limits_.maxBodyBytes)
    return Failure{"response body is larger than the limit of " + std::to_string(limits_.maxBodyBytes) + " bytes"};
  received_ += bytes.size();
  // Room for a full buffer once, so growth never doubles it.
  if (buffer_.capacity() < kHighWater + kNetworkPiece) buffer_.reserve(kHighWater + kNetworkPiece);
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (waitingChunk_) answerChunkLocked(lock);
  return Done{};
}

bool Transfer::cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void Transfer::publishHead(ResponseHead head) {
  HeadReply reply;
  {
    std::lock_guard lock(mutex_);
    head_ = Outcome<ResponseHead>(head);
    reply = std::move(waitingHead_);
    waitingHead_ = nullptr;
  }
  if (reply) post_([reply = std::move(reply), head = std::move(head)]() mutable { reply(std::move(head)); });
}

void Transfer::fail(const std::string& message) {
  HeadReply headReply;
  ChunkReply chunkReply;
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // A size-cap refusal set while receiving wins over curl's write error.
    text = bodyError_.value_or(message);
    if (!head_) {
      head_ = Outcome<ResponseHead>(Failure{text});
      headReply = std::move(waitingHead_);
      waitingHead_ = nullptr;
    }
    bodyError_ = text;
    ended_ = true;
    chunkReply = std::move(waitingChunk_);
    waitingChunk_ = nullptr;
    buffer_.clear();
  }
  if (headReply) post_([headReply = std::move(headReply), text] { headReply(Failure{text}); });
  if (chunkReply) post_([chunkReply = std::move(chunkReply), text] { chunkReply(Failure{text}); });
}

void Transfer::endBody() {
  std::unique_lock lock(mutex_);
  ended_ = true;
  if (waitingChunk_) answerChunkLocked(lock);
}

void Transfer::answerChunkLocked(std::unique_lock<std::mutex>& lock) {
  ChunkReply reply = std::move(waitingChunk_);
  waitingChunk_ = nullptr;
  Outcome<BodyChunk> answer = Failure{""};
  if (!buffer_.empty()) {
    BodyChunk chunk;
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

void Transfer::whenHead(HeadReply reply) {
  std::unique_lock lock(mutex_);
  if (head_) {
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

void Transfer::readChunk(ChunkReply reply) {
  std::unique_lock lock(mutex_);
  if (waitingChunk_) {
    lock.unlock();
    post_([reply = std::move(reply)] { reply(Failure{"a read of this body is already waiting"}); });
    return;
  }
  waitingChunk_ = std::move(reply);
  if (!buffer_.empty() || ended_) answerChunkLocked(lock);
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
    cancelled_ = true;
  }
  drained_.notify_all();
}

}  // namespace morvel::http
