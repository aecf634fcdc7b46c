#pragma once
// Inner state of a Reply: the first answer wins and goes to `deliver`.
#include <atomic>
#include <functional>
#include <string>

#include "base/outcome.hpp"
#include "shell_api/service.hpp"

namespace morvel::shell {

struct Reply::State {
  State(std::string full_command, std::function<void(Outcome<json>)> deliver)
      : full_command(std::move(full_command)), deliver(std::move(deliver)) {}
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // False when an answer was already given.
  bool answer(Outcome<json> outcome);

  std::string full_command;
  std::function<void(Outcome<json>)> deliver;
  std::atomic<bool> answered{false};
};

}  // namespace morvel::shell
