/*
 * Parses the page's request for the open-file panel and builds the glob patterns its filters need.
 * A missing part falls back to its default, while a wrongly shaped title or filter list makes the
 * whole request malformed.
 */
#include "services/dialog/open_options.hpp"

#include <cctype>

namespace morvel::dialog {

using nlohmann::json;

std::optional<OpenOptions> options_from_payload(const json& payload) {
  OpenOptions options;
  if (payload.is_null()) return options;
  if (!payload.is_object()) return std::nullopt;
  // A missing "options" key reads as null, so {} and {options: null} both give the default panel.
  json given = payload.value("options", json());
  if (given.is_null()) return options;
  if (!given.is_object()) return std::nullopt;
  if (given.contains("title") && !given["title"].is_null()) {
    if (!given["title"].is_string()) return std::nullopt;
    options.title = given["title"].get<std::string>();
  }
  // Only a JSON true switches this on: 1 or "true" counts as false and does not make the request
  // malformed.
  options.multiple = given.value("multiple", json(false)) == json(true);
  options.directory = given.value("directory", json(false)) == json(true);
  json filters = given.value("filters", json());
  if (filters.is_null()) return options;
  if (!filters.is_array()) return std::nullopt;
  for (const auto& f : filters) {
    if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) return std::nullopt;
    FileFilter filter;
    if (f.contains("name") && f["name"].is_string()) filter.name = f["name"].get<std::string>();
    for (const auto& e : f["extensions"]) {
      if (!e.is_string()) return std::nullopt;
      filter.extensions.push_back(e.get<std::string>());
    }
    options.filters.push_back(std::move(filter));
  }
  return options;
}

std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  // Unsigned, because the cctype functions are undefined for negative char values. "tar.gz"
  // becomes "*.[tT][aA][rR].[gG][zZ]".
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      // In brackets a glob character stands for itself: "c*" gives "*.[cC][*]".
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

}  // namespace morvel::dialog
