/*
 * Settles each call's answer once and reads the values a service receives. Reply copies share one
 * State, so resolve, reject and the last copy's destruction compete for a single delivery.
 */
#include <algorithm>
#include <charconv>

#include "shell_api/channel_marker.hpp"
#include "shell_api/reply_state.hpp"
#include "shell_api/service.hpp"

namespace morvel::shell {

Reply::State::~State() {
  // Runs when the last Reply copy goes, so a forgotten call still gets an error.
  if (!answered.load()) deliver(Failure{"Command " + full_command + " ended without an answer"});
}

bool Reply::State::answer(Outcome<json> outcome) {
  // The exchange lets one thread through even when two answer at once; the loser's outcome is
  // dropped.
  if (answered.exchange(true)) return false;
  deliver(std::move(outcome));
  return true;
}

Reply::Reply(std::shared_ptr<State> state) : state_(std::move(state)) {}

void Reply::resolve(json value) const { state_->answer(std::move(value)); }

void Reply::reject(std::string message) const { state_->answer(Failure{std::move(message)}); }

bool Service::provides(std::string_view command) const {
  const auto all = commands();
  return std::find(all.begin(), all.end(), command) != all.end();
}

std::optional<Channel> Channel::from_json(const json& value, std::string window) {
  if (!value.is_string()) return std::nullopt;
  auto id = parse_channel_marker(value.get_ref<const std::string&>());
  if (!id) return std::nullopt;
  return Channel{*id, std::move(window)};
}

std::optional<std::string> SchemeRequest::header(std::string_view lower_name) const {
  auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first == lower_name; });
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> SchemeRequest::take_body(std::size_t limit) {
  if (read_body) return read_body(limit);
  if (body.size() > limit) return std::nullopt;
  // Moves the stored body out, so take it once; a refusal for size leaves it in place.
  return std::move(body);
}

}  // namespace morvel::shell
