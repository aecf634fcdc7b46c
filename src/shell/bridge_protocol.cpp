/*
 * Turns one message of the page into a call, and answers and channel messages into JSON text.
 * Parsing looks at the shape only; whether the command exists or is granted is decided by the
 * caller. The writers replace invalid UTF-8, because the default of dump is to throw on it.
 */
#include "shell/bridge_protocol.hpp"

namespace morvel::shell {

std::optional<PageCall> parse_page_call(std::string_view text) {
  const auto newline = text.find('\n');
  // An empty nonce is refused too, since an empty document marks a view without one.
  if (newline == std::string_view::npos || newline == 0) return std::nullopt;
  // With exceptions off, broken JSON gives a discarded value, which is no object and so fails the
  // next check.
  json body = json::parse(text.substr(newline + 1), nullptr, false);
  if (!body.is_object()) return std::nullopt;
  const auto id = body.find("id");
  const auto cmd = body.find("cmd");
  if (id == body.end() || !id->is_number_unsigned() || cmd == body.end() || !cmd->is_string()) return std::nullopt;
  PageCall call{std::string(text.substr(0, newline)), id->get<std::uint64_t>(), cmd->get<std::string>(), nullptr};
  if (auto args = body.find("args"); args != body.end()) call.args = std::move(*args);
  return call;
}

std::string reply_text(std::uint64_t id, const json& value) {
  return json{{"kind", "reply"}, {"id", id}, {"ok", true}, {"value", value}}.dump(-1, ' ', false,
                                                                                  json::error_handler_t::replace);
}

std::string refusal_text(std::uint64_t id, std::string_view error) {
  return json{{"kind", "reply"}, {"id", id}, {"ok", false}, {"error", std::string(error)}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

std::string channel_text(std::uint64_t channel_id, const json& message) {
  return json{{"kind", "channel"}, {"id", channel_id}, {"message", message}}.dump(-1, ' ', false,
                                                                                  json::error_handler_t::replace);
}

}  // namespace morvel::shell
