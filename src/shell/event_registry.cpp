/*
 * Keeps the subscriptions of all windows in one vector, in the order they were made, and searches
 * it from the front. Ids come from one counter and are not handed out again after a removal, so a
 * stale id cannot end a later subscription.
 */
#include "shell/event_registry.hpp"

#include <algorithm>

namespace morvel::shell {

std::uint64_t EventRegistry::listen(std::string event, Channel channel) {
  const auto id = next_id_++;
  subscriptions_.push_back({id, std::move(event), std::move(channel)});
  return id;
}

// Both must match: unlisten("b", 3) leaves subscription 3 alone when it belongs to "a".
bool EventRegistry::unlisten(const std::string& event, std::uint64_t id) {
  const auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                               [&](const Subscription& s) { return s.id == id && s.event == event; });
  if (it == subscriptions_.end()) return false;
  subscriptions_.erase(it);
  return true;
}

std::vector<EventRegistry::Subscription> EventRegistry::of(const std::string& event) const {
  std::vector<Subscription> out;
  for (const auto& s : subscriptions_)
    if (s.event == event) out.push_back(s);
  return out;
}

void EventRegistry::forget_window(const std::string& window) {
  std::erase_if(subscriptions_, [&](const Subscription& s) { return s.channel.window == window; });
}

// Compares ASCII ranges, so the locale has no say: "app:saved" passes, "app.saved" and the empty
// name do not.
bool valid_event_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

}  // namespace morvel::shell
