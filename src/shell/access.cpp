/*
 * Decides whether a window may call a command: the full name is looked up in the grant table and
 * the window's label is matched against that grant's patterns. A match yields the scopes that
 * apply to the call; without one, the refusal text depends on whether the command's group is
 * known.
 */
#include "shell/access.hpp"

#include "base/outcome.hpp"

namespace morvel::shell {

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching restarts behind it.
      // For "a*c" and "abcc", c first pairs with the third character, one is left over, and the
      // retry succeeds with the star holding "bc".
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern still left here means the text ended too soon, as with "main?" and "main".
  return p == pattern.size();
}

std::optional<CommandName> split_command(std::string_view full) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!full.starts_with(kPrefix)) return std::nullopt;
  full.remove_prefix(kPrefix.size());
  const auto bar = full.find('|');
  // Both halves must be non-empty, so "plugin:|fetch" and "plugin:http|" are turned down. Only the
  // first bar splits: "plugin:a|b|c" gives the command "b|c".
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == full.size()) return std::nullopt;
  return CommandName{std::string(full.substr(0, bar)), std::string(full.substr(bar + 1))};
}

bool shell_provides(std::string_view group, std::string_view command) {
  for (const auto& own : kShellCommands)
    if (own.group == group && own.command == command) return true;
  return false;
}

std::string not_allowed_text(std::string_view command) {
  return "Command " + quoted_input(command) + " not allowed by ACL";
}

std::string not_found_text(std::string_view command) { return "Command " + quoted_input(command) + " not found"; }

AccessDecision check_access(const GrantTable& grants, const std::set<std::string, std::less<>>& known_groups,
                            std::string_view command, std::string_view window) {
  const auto name = split_command(command);
  if (auto it = grants.commands.find(command); name && it != grants.commands.end()) {
    for (const auto& pattern : it->second.windows) {
      if (!glob_match(pattern, window)) continue;
      Allowed allowed;
      if (it->second.scope_id) {
        if (auto s = grants.command_scopes.find(*it->second.scope_id); s != grants.command_scopes.end())
          allowed.scope = s->second;
      }
      // The group's global scope is appended to the command's own, allow to allow and deny to
      // deny, so the caller gets one merged scope.
      if (auto g = grants.global_scopes.find(name->group); g != grants.global_scopes.end()) {
        allowed.scope.allow.insert(allowed.scope.allow.end(), g->second.allow.begin(), g->second.allow.end());
        allowed.scope.deny.insert(allowed.scope.deny.end(), g->second.deny.begin(), g->second.deny.end());
      }
      return allowed;
    }
  }
  // No grant lets it through: a group nobody provides is unknown, anything else refused.
  if (!name || !known_groups.contains(name->group)) return Refused{not_found_text(command)};
  return Refused{not_allowed_text(command)};
}

}  // namespace morvel::shell
