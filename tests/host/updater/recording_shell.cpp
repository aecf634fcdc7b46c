/*
 * Implements the recording half of the test shell and a blocking call that turns a service's
 * asynchronous reply into a return value.
 */
#include "recording_shell.hpp"

#include <chrono>
#include <future>
#include <memory>

#include "shell/reply_state.h"

namespace morvel::updater::testing {

void RecordingShell::send(const shell::Channel& channel, shell::json message) {
  // The lock lets a service send from another thread while the test reads a copy through sent().
  std::lock_guard lock(mutex_);
  sent_.push_back({channel, std::move(message)});
}

std::vector<std::pair<shell::Channel, shell::json>> RecordingShell::sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

CommandAnswer call(shell::Service& service, const std::string& command, shell::json payload) {
  // The reply callback shares ownership of the promise, so an answer arriving after the wait has
  // given up still finds it alive.
  auto promise = std::make_shared<std::promise<CommandAnswer>>();
  auto future = promise->get_future();
  auto state = std::make_shared<shell::Reply::State>("plugin:updater|" + command, [promise](shell::Outcome outcome) {
    if (auto* value = std::get_if<shell::json>(&outcome))
      promise->set_value({true, true, *value, {}});
    else
      promise->set_value({true, false, nullptr, std::get<shell::Rejection>(outcome).message});
  });
  if (!service.provides(command)) return {true, false, nullptr, "Command plugin:updater|" + command + " not found"};
  service.handle(shell::Call{command, std::move(payload), "main", {}}, shell::Reply(std::move(state)));
  // After 60 seconds the default answer is returned, with answered false.
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return {};
  return future.get();
}

}  // namespace morvel::updater::testing
