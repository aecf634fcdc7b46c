#include "services/http/client.hpp"

#include <curl/curl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "services/http/request_check.hpp"
#include "services/http/url_scope.hpp"

namespace morvel::http {

struct Running {
  std::mutex mutex;
  std::condition_variable idle;
  int count = 0;         // threads still running
  std::size_t open = 0;  // transfers alive: held by the page or still running
};

namespace {

// Each transfer's thread allocates from an arena of its own, which the C library
// keeps when the thread ends; after a burst (a page that reloaded with many
// downloads open, say) hand the freed buffers back to the system. Done when the
// last transfer itself is gone: its thread ends holding it, so a trim at the
// thread's end came before the buffers were freed.
void release_freed_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

std::string unknown_id(ResourceId id) { return "unknown resource id: " + std::to_string(id); }
}  // namespace

Client::Client(Limits limits, Post post)
    : limits_(limits), post_(std::move(post)), running_(std::make_shared<Running>()) {
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Client::~Client() {
  cancel_all();
  std::unique_lock lock(running_->mutex);
  running_->idle.wait(lock, [&] { return running_->count == 0; });
}

void Client::cancel_all() {
  std::map<ResourceId, std::shared_ptr<Transfer>> all;
  {
    std::lock_guard lock(mutex_);
    all.merge(requests_);
    all.merge(bodies_);
    requests_.clear();
    bodies_.clear();
  }
  for (auto& [id, transfer] : all) transfer->cancel();
}

Outcome<ResourceId> Client::fetch(RequestSpec spec, UrlPatterns scope) {
  if (holds_nul(spec.url)) return Failure{"invalid url: it holds a NUL character: " + quoted_input(spec.url)};
  auto url = in_scope_url(spec.url);
  if (!url || !scope.permits(*url)) return Failure{scope_refusal(spec.url)};
  if (auto problem = request_problem(spec)) return Failure{*problem};
  spec.url = *url;
  {
    std::lock_guard lock(running_->mutex);
    if (running_->open >= limits_.max_open_transfers)
      return Failure{"too many requests open at once (at most " + std::to_string(limits_.max_open_transfers) +
                     "): read or cancel one first"};
    ++running_->open;
    ++running_->count;
  }
  // The slot is free again once the page let go of the transfer and its thread has ended.
  std::shared_ptr<void> slot(nullptr, [running = running_](void*) {
    bool none = false;
    {
      std::lock_guard lock(running->mutex);
      none = --running->open == 0;
    }
    if (none) release_freed_memory();
  });
  auto running = running_;
  auto transfer = Transfer::start(std::move(spec), std::move(scope), limits_, post_, std::move(slot), [running] {
    std::lock_guard lock(running->mutex);
    if (--running->count == 0) running->idle.notify_all();
  });
  std::lock_guard lock(mutex_);
  ResourceId id = nextId_++;
  requests_.emplace(id, std::move(transfer));
  return id;
}

std::shared_ptr<Transfer> Client::take(std::map<ResourceId, std::shared_ptr<Transfer>>& table, ResourceId id) {
  std::lock_guard lock(mutex_);
  auto it = table.find(id);
  if (it == table.end()) return nullptr;
  auto transfer = std::move(it->second);
  table.erase(it);
  return transfer;
}

std::shared_ptr<Transfer> Client::find(std::map<ResourceId, std::shared_ptr<Transfer>>& table, ResourceId id) {
  std::lock_guard lock(mutex_);
  auto it = table.find(id);
  return it == table.end() ? nullptr : it->second;
}

void Client::send(ResourceId request, std::function<void(Outcome<SentResponse>)> reply) {
  // The request keeps its id while the head is awaited, so it can still be cancelled.
  auto transfer = find(requests_, request);
  if (!transfer) {
    post_([reply = std::move(reply), request] { reply(Failure{unknown_id(request)}); });
    return;
  }
  transfer->when_head([this, request, transfer, reply = std::move(reply)](Outcome<ResponseHead> head) {
    // Gone from the table: cancelled while the head was on its way.
    if (!take(requests_, request)) {
      reply(Failure{"request cancelled"});
      return;
    }
    if (!head.ok()) {
      reply(Failure{head.error()});
      return;
    }
    ResourceId body;
    {
      std::lock_guard lock(mutex_);
      body = nextId_++;
      bodies_.emplace(body, transfer);
    }
    reply(SentResponse{std::move(head).value(), body});
  });
}

void Client::read_body(ResourceId body, std::function<void(Outcome<BodyChunk>)> reply) {
  auto transfer = find(bodies_, body);
  if (!transfer) {
    post_([reply = std::move(reply), body] { reply(Failure{unknown_id(body)}); });
    return;
  }
  transfer->read_chunk([this, body, reply = std::move(reply)](Outcome<BodyChunk> chunk) {
    // The end, or a failure, closes the body.
    if (!chunk.ok() || chunk.value().end) take(bodies_, body);
    reply(std::move(chunk));
  });
}

Outcome<bool> Client::cancel(ResourceId request) {
  auto transfer = take(requests_, request);
  if (!transfer) return Failure{unknown_id(request)};
  transfer->cancel();
  return true;
}

Outcome<bool> Client::cancel_body(ResourceId body) {
  auto transfer = take(bodies_, body);
  if (!transfer) return Failure{unknown_id(body)};
  transfer->cancel();
  return true;
}

}  // namespace morvel::http
