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

// Exactly the commands something answers: the shell's own and the services'.
// clang-format off
const std::vector<Group> kGranted = {
    {"deep-link", {"get_current"}},
    {"dialog", {"open", "take_drop"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"read_file"}},
    {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
    {"process", {"restart"}},
    {"updater", {"check", "download_and_install"}},
    {"window", {"internal_toggle_maximize", "is_maximized", "start_dragging", "title"}},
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
  // Paths become readable only when the user picks them in the open-file panel, or
  // drops them where the page takes a file.
  table.global_scopes["fs"] = shell::Scope{};
  return table;
}

}  // namespace morvel::app_lib
