#pragma once
// What the page asks of the open-file panel, and how a filter's extensions
// become patterns that match either letter case.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace morvel::dialog {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the leading "."
};

struct OpenOptions {
  std::string title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileFilter> filters;
};

// {options: {title, multiple, directory, filters: [{name, extensions}]}};
// nothing when the payload is malformed.
std::optional<OpenOptions> options_from_payload(const nlohmann::json& payload);

// "png" -> "*.[pP][nN][gG]"; glob characters in an extension match only themselves.
std::string extension_pattern(const std::string& extension);

}  // namespace morvel::dialog
