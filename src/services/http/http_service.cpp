/*
 * Takes the page's HTTP commands from the shell, turns each payload into a call on one Client, and
 * answers through the command's Reply. A fetch answers with an id, and the send, read and cancel
 * commands name such an id as rid. setup has to run first, because it creates the Client that
 * handle works on.
 */
#include "services/http/http_service.hpp"

#include <string_view>

#include "services/http/client.hpp"
#include "services/http/payload.hpp"

namespace morvel::http {
namespace {

using shell::Call;
using shell::json;
using shell::Reply;

class HttpService final : public shell::Service {
 public:
  explicit HttpService(Limits limits) : limits_(limits) {}

  std::string_view name() const override { return "http"; }

  std::vector<std::string_view> commands() const override {
    return {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel_body"};
  }

  void setup(shell::Shell& shell) override {
    // The lambda holds the shell by reference, so the shell must outlive every completion posted
    // through it.
    client_ = std::make_unique<Client>(limits_, [&shell](std::function<void()> fn) { shell.post(std::move(fn)); });
  }

  void on_page_gone(std::string_view) override {
    // One window: whatever its old document started is of no use to anyone now.
    if (client_) client_->cancel_all();
  }

  void handle(Call call, Reply reply) override {
    if (!client_) return reply.reject("the HTTP service is not set up");
    // Branches off before the rid is read, because this payload carries clientConfig and has no id
    // yet.
    if (call.command == "fetch") return fetch(call, reply);
    auto rid = rid_from_payload(call.payload);
    if (!rid.ok()) return reply.reject(rid.error());
    if (call.command == "fetch_send") {
      // reply is captured by copy, so the callback can still answer after handle has returned.
      client_->send(rid.value(), [reply](Outcome<SentResponse> sent) {
        if (sent.ok())
          reply.resolve(head_to_json(sent.value()));
        else
          reply.reject(sent.error());
      });
    } else if (call.command == "fetch_read_body") {
      client_->read_body(rid.value(), [reply](Outcome<BodyChunk> chunk) {
        if (chunk.ok())
          reply.resolve(chunk_to_base64(chunk.value()));
        else
          reply.reject(chunk.error());
      });
    } else {
      // Takes whichever command is left, in the list from commands() only fetch_cancel_body. A
      // name added there needs its own branch above, or it would cancel a body.
      auto done = client_->cancel_body(rid.value());
      if (done.ok())
        reply.resolve(nullptr);
      else
        reply.reject(done.error());
    }
  }

 private:
  void fetch(const Call& call, const Reply& reply) {
    auto spec = request_from_payload(call.payload);
    if (!spec.ok()) return reply.reject(spec.error());
    auto id = client_->fetch(std::move(spec).value(), patterns_from_scope(call.scope.allow, call.scope.deny));
    if (id.ok())
      reply.resolve(id.value());
    else
      reply.reject(id.error());
  }

  Limits limits_;
  std::unique_ptr<Client> client_;
};

}  // namespace

std::unique_ptr<shell::Service> make_http_service(Limits limits) { return std::make_unique<HttpService>(limits); }

}  // namespace morvel::http
