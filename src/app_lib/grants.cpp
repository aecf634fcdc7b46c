#include "app_lib/grants.hpp"

#include <string_view>
#include <utility>
#include <vector>

namespace morvel::app_lib {
namespace {

struct Group {
  std::string_view name;
  std::vector<std::string_view> commands;
};

// Resolved from the shell's core default sets and the six services' default sets.
// One group a line, its commands wrapped as text.
// clang-format off
const std::vector<Group> kGranted = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
             "shell_version"}},
    {"deep-link", {"get_current"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
            "read_text_file_lines_next"}},
    {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
              "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
              "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
              "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
              "resolve_directory"}},
    {"process", {"exit", "restart"}},
    {"resources", {"close"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
              "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
              "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top",
                "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
                "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable",
                "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
                "scale_factor", "start_dragging", "theme", "title"}},
};
// clang-format on

}  // namespace

shell::GrantTable make_grants() {
  shell::GrantTable table;
  for (const auto& [group, commands] : kGranted) {
    for (auto command : commands) {
      std::string name = "plugin:" + std::string(group) + "|" + std::string(command);
      shell::Grant grant{{"main"}, std::nullopt};
      if (group == "http") {
        // Each HTTP command has its own scope, all with the same content.
        grant.scope_id = name;
        shell::Scope scope;
        scope.allow.push_back(shell::json::object({{"url", "https://**"}}));
        scope.allow.push_back(shell::json::object({{"url", "http://**"}}));
        table.command_scopes[name] = std::move(scope);
      }
      table.commands.emplace(std::move(name), std::move(grant));
    }
  }
  // Paths become readable only when the user picks them in the open-file panel.
  table.global_scopes["fs"] = shell::Scope{};
  return table;
}

}  // namespace morvel::app_lib
