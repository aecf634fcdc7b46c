#pragma once
// Whether the page may call a command: a grant for the full name whose window pattern
// matches the calling window, judged on the label the shell knows for the view.
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "shell/app_context.hpp"

namespace morvel::shell {

struct Allowed {
  Scope scope;  // command scope and the group's global scope
};
struct Refused {
  std::string message;  // the page's rejection text
};
using AccessDecision = std::variant<Allowed, Refused>;

// Glob with "*" (any run) and "?" (one character).
bool glob_match(std::string_view pattern, std::string_view text);

// `known_groups`: the shell's own groups and the registered services' names.
AccessDecision check_access(const GrantTable& grants, const std::set<std::string, std::less<>>& known_groups,
                            std::string_view command, std::string_view window);

// "plugin:http|fetch" -> {"http", "fetch"}; nullopt for a name of another form.
struct CommandName {
  std::string group;
  std::string command;
};
std::optional<CommandName> split_command(std::string_view full);

// The commands the shell answers itself, all its page calls: subscriptions to events and
// the title-bar strip's move and maximise. Every other group belongs to a service.
inline constexpr std::array<std::string_view, 2> kShellGroups = {"event", "window"};
struct ShellCommand {
  std::string_view group;
  std::string_view command;
};
inline constexpr std::array<ShellCommand, 4> kShellCommands = {{
    {"event", "listen"},
    {"event", "unlisten"},
    {"window", "start_dragging"},
    {"window", "internal_toggle_maximize"},
}};
bool shell_provides(std::string_view group, std::string_view command);

std::string not_allowed_text(std::string_view command);
std::string not_found_text(std::string_view command);

}  // namespace morvel::shell
