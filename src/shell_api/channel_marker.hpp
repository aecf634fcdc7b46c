#pragma once
// How a page Channel object travels inside a JSON payload: the text "__CHANNEL__:<id>".
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::shell {

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

inline std::optional<std::uint64_t> parse_channel_marker(std::string_view text) {
  if (!text.starts_with(kChannelPrefix)) return std::nullopt;
  text.remove_prefix(kChannelPrefix.size());
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return id;
}

}  // namespace morvel::shell
