#pragma once
// Which texts are deep links of the program's schemes.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace morvel::deeplink {

// The schemes of {desktop: {schemes: [...]}}, "morvel" when none is configured.
std::vector<std::string> schemes_from_config(const nlohmann::json& config);

// True when `text` is an address of one of the schemes (letter case aside).
bool is_deep_link(const std::string& text, const std::vector<std::string>& schemes);

// The deep links among the arguments, in order (argv[0] is never one).
std::vector<std::string> links_in(const std::vector<std::string>& arguments, const std::vector<std::string>& schemes);

}  // namespace morvel::deeplink
