#pragma once
// The compiled-in application context the shell runs on.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/version.hpp"
#include "embed/file_table.hpp"
#include "shell_api/service.hpp"

namespace morvel::shell {

struct WindowSettings {
  std::string label = "main";
  std::string url = "index.html";
  std::string title;
  int width = 1200;
  int height = 800;
  int min_width = 800;
  int min_height = 600;
  bool overlay_title_bar = true;  // content under a transparent title bar
  bool hidden_title = true;
  bool resizable = true;
};

struct Grant {
  std::vector<std::string> windows;     // window-name glob patterns
  std::optional<std::string> scope_id;  // command scope, when it has one
};

struct GrantTable {
  std::map<std::string, Grant, std::less<>> commands;  // full command name -> grant
  std::map<std::string, Scope, std::less<>> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;  // by group name
};

struct AppConfig {
  std::string product_name;
  std::string identifier;
  std::string version_text;
  std::vector<WindowSettings> windows;
  std::string dev_server_address;
  json services;  // service name -> its configuration
};

struct PackageInfo {
  std::string name;
  std::string internal_name;
  Version version;
  std::string authors;
  std::string description;
};

inline constexpr int kIconSize = 32;

struct AppContext {
  AppConfig config;
  embed::FileTable files;
  std::array<unsigned char, kIconSize * kIconSize * 4> default_icon{};  // RGBA
  PackageInfo package;
  GrantTable grants;
  std::vector<std::string> injected_scripts;  // in order, added to every page
};

}  // namespace morvel::shell
