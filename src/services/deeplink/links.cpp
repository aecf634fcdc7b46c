/*
 * Picks out deep links by comparing the text before the colon with the configured schemes.
 */
#include "services/deeplink/links.hpp"

#include <algorithm>
#include <cctype>

namespace morvel::deeplink {

std::vector<std::string> schemes_from_config(const nlohmann::json& config) {
  std::vector<std::string> schemes;
  if (config.is_object() && config.contains("desktop") && config["desktop"].is_object()) {
    const auto& list = config["desktop"].value("schemes", nlohmann::json());
    if (list.is_array())
      for (const auto& s : list)
        if (s.is_string() && !s.get<std::string>().empty()) schemes.push_back(s.get<std::string>());
  }
  // Also reached when the list is missing or holds only empty strings or other types, so callers
  // get at least one scheme.
  if (schemes.empty()) schemes.push_back("morvel");
  return schemes;
}

bool is_deep_link(const std::string& text, const std::vector<std::string>& schemes) {
  return std::any_of(schemes.begin(), schemes.end(), [&](const std::string& scheme) {
    // The colon must directly follow the scheme: for "morvel", "MORVEL:x" passes while "morvel"
    // and "morvels:x" fail. The size check also keeps the comparison inside the text.
    if (text.size() <= scheme.size() || text[scheme.size()] != ':') return false;
    return std::equal(scheme.begin(), scheme.end(), text.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  });
}

std::vector<std::string> links_in(const std::vector<std::string>& arguments, const std::vector<std::string>& schemes) {
  std::vector<std::string> links;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (is_deep_link(arguments[i], schemes)) links.push_back(arguments[i]);
  return links;
}

}  // namespace morvel::deeplink
