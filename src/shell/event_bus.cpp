// The event bus: what services emit and send, and the page's listen and unlisten.
#include "shell/access.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/event_registry.hpp"
#include "shell/injected_scripts.hpp"
#include "shell/shell_app.hpp"

namespace morvel::shell {

// Subscribers are looked up when the posted step runs, so a page that subscribed or went away
// before then is counted as it stands at that time.
void ShellApp::emit(std::string event, json payload) {
  post([this, event = std::move(event), payload = std::move(payload)] {
    for (const auto& sub : events_.of(event))
      deliver_channel(sub.channel, json{{"event", event}, {"id", sub.id}, {"payload", payload}});
  });
}

void ShellApp::send(const Channel& channel, json message) {
  post([this, channel, message = std::move(message)] { deliver_channel(channel, message); });
}

void ShellApp::deliver(const std::string& label, const std::string& document, const std::string& text) {
  auto it = views_.find(label);
  // An answer meant for an earlier document is dropped here; an empty nonce means that no document
  // has called in since the last page went.
  if (it == views_.end() || it->second->document.empty() || it->second->document != document) return;
  // A JSON text is a valid script string literal, so the page's text arrives as is.
  const std::string script = "__morvelDeliver(" + json(document).dump() + "," +
                             json(text).dump(-1, ' ', false, json::error_handler_t::replace) + ");";
  webkit_web_view_evaluate_javascript(it->second->web_view, script.c_str(), static_cast<gssize>(script.size()),
                                      std::string(kBridgeWorld).c_str(), nullptr, nullptr, nullptr, nullptr);
}

// Takes the nonce the view holds now, so the document check in deliver stops this message only
// when the view has no document.
void ShellApp::deliver_channel(const Channel& channel, const json& message) {
  auto it = views_.find(channel.window);
  if (it == views_.end()) return;
  deliver(channel.window, it->second->document, channel_text(channel.id, message));
}

void ShellApp::handle_event_command(const Call& call, const Reply& reply) {
  const json& p = call.payload;
  // A payload that is no object, or an event that is no string, becomes the empty name, which the
  // next check refuses.
  const std::string event = p.is_object() && p.value("event", json()).is_string() ? p["event"].get<std::string>() : "";
  if (!valid_event_name(event)) return reply.reject("invalid event name");
  if (call.command == "listen") {
    auto channel = Channel::from_json(p.value("handler", json()), call.window);
    if (!channel) return reply.reject("invalid event handler");
    // The id is answered before the services are told, so an event that one emits from on_listen
    // comes after the answer and already finds the subscription.
    reply.resolve(events_.listen(event, *channel));
    for (auto& service : services_) service->on_listen(event, call.window);
    return;
  }
  if (call.command == "unlisten") {
    const auto id = p.value("eventId", json());
    if (!id.is_number_unsigned()) return reply.reject("invalid event id");
    // The result is left aside: an id that is unknown or already removed is answered with null as
    // well.
    events_.unlisten(event, id.get<std::uint64_t>());
    return reply.resolve(nullptr);
  }
  reply.reject(not_found_text("plugin:event|" + call.command));
}

}  // namespace morvel::shell
