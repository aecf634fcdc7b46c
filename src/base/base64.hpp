#pragma once
// Standard base64 (with padding): how bytes cross the command bridge.
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

std::string base64_encode(std::string_view bytes);
// nullopt for text that is not padded standard base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace morvel
