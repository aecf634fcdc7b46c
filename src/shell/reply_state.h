#pragma once
// Inner state of a Reply: the first answer wins and goes to `deliver`.
#include <atomic>
#include <functional>
#include <string>
#include <variant>

#include "shell/Service.h"

namespace morvel::shell {

struct Rejection {
  std::string message;
};
using Outcome = std::variant<json, Rejection>;

struct Reply::State {
  State(std::string full_command, std::function<void(Outcome)> deliver)
      : full_command(std::move(full_command)), deliver(std::move(deliver)) {}
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // False when an answer was already given.
  bool answer(Outcome outcome);

  std::string full_command;
  std::function<void(Outcome)> deliver;
  std::atomic<bool> answered{false};
};

}  // namespace morvel::shell
