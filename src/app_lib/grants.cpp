#include "app_lib/grants.hpp"

#include "shell/access.hpp"

namespace morvel::app_lib {

shell::GrantTable make_grants(const shell::ServiceList& services) {
  shell::GrantTable table;
  const auto grant = [&table](std::string_view group, std::string_view command) {
    std::string name = "plugin:" + std::string(group) + "|" + std::string(command);
    shell::Grant granted{{"main"}, std::nullopt};
    if (group == "http") {
      // Each HTTP command has its own scope, all with the same content.
      granted.scope_id = name;
      shell::Scope scope;
      scope.allow.push_back(shell::json::object({{"url", "https://**"}}));
      scope.allow.push_back(shell::json::object({{"url", "http://**"}}));
      table.command_scopes[name] = std::move(scope);
    }
    table.commands.emplace(std::move(name), std::move(granted));
  };
  for (const auto& own : shell::kShellCommands) grant(own.group, own.command);
  for (const auto& service : services)
    for (auto command : service->commands()) grant(service->name(), command);
  // Paths become readable only when the user picks them in the open-file panel.
  table.global_scopes["fs"] = shell::Scope{};
  return table;
}

}  // namespace morvel::app_lib
