#pragma once
// The texts that cross between the page's bridge and the shell. Page to shell:
// "<document nonce>\n" + {"id": n, "cmd": "...", "args": {...}}. Shell to page:
// {"kind": "reply", "id", "ok", "value" | "error"} and {"kind": "channel", "id", "message"}.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell_api/service.hpp"

namespace morvel::shell {

struct PageCall {
  std::string document;  // nonce of the page's document that made the call
  std::uint64_t id = 0;
  std::string command;
  json args;
};

// nullopt for anything malformed; such messages are dropped.
std::optional<PageCall> parse_page_call(std::string_view text);

std::string reply_text(std::uint64_t id, const json& value);
std::string refusal_text(std::uint64_t id, std::string_view error);
std::string channel_text(std::uint64_t channel_id, const json& message);

}  // namespace morvel::shell
