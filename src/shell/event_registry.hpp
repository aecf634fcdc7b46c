#pragma once
// The page's event subscriptions ("plugin:event|listen"), in subscription order.
#include <cstdint>
#include <string>
#include <vector>

#include "shell_api/service.hpp"

namespace morvel::shell {

class EventRegistry {
 public:
  struct Subscription {
    std::uint64_t id;
    std::string event;
    Channel channel;
  };

  std::uint64_t listen(std::string event, Channel channel);
  // False when no such subscription exists.
  bool unlisten(const std::string& event, std::uint64_t id);
  // Subscriptions of `event`, oldest first.
  std::vector<Subscription> of(const std::string& event) const;
  // A window's page went away with everything it subscribed.
  void forget_window(const std::string& window);

 private:
  std::uint64_t next_id_ = 1;
  std::vector<Subscription> subscriptions_;
};

// Event names the page may use: letters, digits, "-", "/", ":" and "_".
bool valid_event_name(const std::string& name);

}  // namespace morvel::shell
