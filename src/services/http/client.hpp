#pragma once
// The HTTP service's requests and bodies by id: the five page commands without
// the bridge around them. Ids are handed out once and never reused.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "base/outcome.hpp"
#include "services/http/transfer.hpp"
#include "services/http/types.hpp"
#include "services/http/url_scope.hpp"

namespace morvel::http {

using ResourceId = std::uint32_t;

struct SentResponse {
  ResponseHead head;
  ResourceId body = 0;  // id to read the body with
};

class Client {
 public:
  Client(Limits limits, Post post);
  // Cancels every transfer and waits for their threads to end.
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Checks the request against the grant's address patterns and starts it;
  // nothing is sent when it is refused. Every redirect hop is checked again.
  Outcome<ResourceId> fetch(RequestSpec spec, UrlPatterns scope = {});
  void send(ResourceId request, std::function<void(Outcome<SentResponse>)> reply);
  // Bytes of the next piece, or an empty piece marked as the end.
  void read_body(ResourceId body, std::function<void(Outcome<BodyChunk>)> reply);
  Outcome<bool> cancel(ResourceId request);
  Outcome<bool> cancel_body(ResourceId body);
  // Cancels every request and body the page holds (its document went away); their
  // threads end and their buffers are freed.
  void cancel_all();

 private:
  std::shared_ptr<Transfer> take(std::map<ResourceId, std::shared_ptr<Transfer>>& table, ResourceId id);
  std::shared_ptr<Transfer> find(std::map<ResourceId, std::shared_ptr<Transfer>>& table, ResourceId id);

  Limits limits_;
  Post post_;
  std::mutex mutex_;
  ResourceId nextId_ = 1;
  std::map<ResourceId, std::shared_ptr<Transfer>> requests_;
  std::map<ResourceId, std::shared_ptr<Transfer>> bodies_;
  // Threads still running; the destructor waits for none to be left.
  std::shared_ptr<struct Running> running_;
};

}  // namespace morvel::http
