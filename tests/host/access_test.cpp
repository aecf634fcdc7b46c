// The compiled-in grants and the access check every page call passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "app_lib/grants.hpp"
#include "app_lib/services.hpp"
#include "shell/access.hpp"
#include "shell/injected_scripts.hpp"

namespace morvel::shell {
namespace {

// The groups the shell knows: its own and the services'.
const std::set<std::string, std::less<>> kKnown = {"event",  "window", "http",    "deep-link", "process",
                                                   "dialog", "fs",     "updater", "dbfile"};

// Gives "" for an allowed call, so the case table below can compare allowed and refused calls with
// one string check.
std::string refusal(const AccessDecision& d) {
  auto* r = std::get_if<Refused>(&d);
  return r ? r->message : "";
}

// Pins the size of the grant table as well as its use. The count is 20 and the list below names
// 16, so the other four are held only by the count and by the loop over windows and names. Adding
// or removing a grant means changing the count.
TEST(Grants, GrantExactlyTheResolvedTableToTheMainWindow) {
  const GrantTable grants = app_lib::make_grants();
  EXPECT_EQ(grants.commands.size(), 20u);
  for (const auto& [name, grant] : grants.commands) {
    EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << name;
    EXPECT_TRUE(split_command(name).has_value()) << name;
  }
  for (const char* used :
       {"plugin:dialog|open", "plugin:dialog|take_drop", "plugin:fs|read_file", "plugin:http|fetch",
        "plugin:http|fetch_send", "plugin:http|fetch_read_body", "plugin:http|fetch_cancel",
        "plugin:http|fetch_cancel_body", "plugin:updater|check", "plugin:updater|download_and_install",
        "plugin:process|restart", "plugin:event|listen", "plugin:event|unlisten", "plugin:window|start_dragging",
        "plugin:window|internal_toggle_maximize", "plugin:deep-link|get_current"})
    EXPECT_TRUE(std::holds_alternative<Allowed>(check_access(grants, kKnown, used, "main"))) << used;
}

// The commands named in the page's sources and in the scripts the shell injects.
std::set<std::string> commands_the_page_names() {
  // Finds whole command names written out in the text, such as plugin:http|fetch_send. A name put
  // together at run time from pieces is not seen, and neither is a digit or capital letter in the
  // command part: the match ends before it.
  const std::regex command(R"(plugin:[a-z-]+\|[a-z_]+)");
  std::set<std::string> found;
  const auto collect = [&](const std::string& text) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it)
      found.insert(it->str());
  };
  // Walks the page's sources with all their subfolders; MORVEL_SOURCE_DIR is a string literal
  // joined to "/web" when compiling.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(MORVEL_SOURCE_DIR "/web")) {
    const auto name = entry.path().filename().string();
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".ts" && extension != ".tsx")) continue;
    // The extension is only the last suffix, so "a.test.ts" passes the check above as ".ts" and
    // has to be dropped by name. Commands that appear only in page tests need no grant.
    if (name.find(".test.") != std::string::npos) continue;
    std::ifstream in(entry.path());
    collect(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  for (const auto& script : injected_scripts()) collect(script);
  return found;
}

// Goes from the page to the grants: a command newly named in the sources fails here until
// make_grants() lists it for "main".
TEST(Grants, EveryCommandThePageCallsIsGranted) {
  const GrantTable grants = app_lib::make_grants();
  const auto named = commands_the_page_names();
  // The page's own calls and the drag strip's: a scan that finds fewer has lost its way.
  EXPECT_GE(named.size(), 14u);
  for (const auto& command : named)
    EXPECT_TRUE(std::holds_alternative<Allowed>(check_access(grants, kKnown, command, "main"))) << command;
}

// Goes the other way, from the grants to the code that answers them, so no granted command is left
// without a handler.
TEST(Grants, EveryGrantedCommandIsServed) {
  const auto services = app_lib::make_services();
  std::set<std::string, std::less<>> groups(kShellGroups.begin(), kShellGroups.end());
  for (const auto& service : services) groups.emplace(service->name());
  // Keeps kKnown honest, since the other tests pass it to check_access. A service with a new name
  // fails here until it is added there.
  EXPECT_EQ(groups, kKnown);
  for (const auto& [full, grant] : app_lib::make_grants().commands) {
    const auto name = split_command(full);
    ASSERT_TRUE(name) << full;
    // A command counts as served when the shell provides it itself, or when one service matches
    // both the group and the command.
    bool served = shell_provides(name->group, name->command);
    for (const auto& service : services)
      served = served || (service->name() == name->group && service->provides(name->command));
    EXPECT_TRUE(served) << full;
  }
}

// Two refusals are told apart. An unknown group, or a name without the plugin prefix such as
// "greet", is "not found"; a known group with an ungranted command, or a granted command from
// another window, is "not allowed by ACL". An empty window label counts as another window.
TEST(Access, RefusesWithTheShellsTexts) {
  const GrantTable grants = app_lib::make_grants();
  struct Case {
    const char* command;
    const char* window;
    const char* refusal;  // "" when allowed
  };
  const Case cases[] = {
      {"plugin:window|set_title", "main", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|set_size", "main", "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:window|close", "main", "Command plugin:window|close not allowed by ACL"},
      {"plugin:process|kill", "main", "Command plugin:process|kill not allowed by ACL"},
      {"plugin:nope|x", "main", "Command plugin:nope|x not found"},
      {"plugin:log|log", "main", "Command plugin:log|log not found"},
      {"greet", "main", "Command greet not found"},
      {"plugin:dialog|open", "other", "Command plugin:dialog|open not allowed by ACL"},
      {"plugin:dialog|open", "", "Command plugin:dialog|open not allowed by ACL"},
      {"plugin:dialog|open", "main", ""},
      {"plugin:tray|new", "main", "Command plugin:tray|new not found"},
      {"plugin:path|join", "main", "Command plugin:path|join not found"},
      {"plugin:dialog|save", "main", "Command plugin:dialog|save not allowed by ACL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(refusal(check_access(grants, kKnown, c.command, c.window)), c.refusal);
  }
}

TEST(Access, HugeCommandNamesComeBackShort) {
  const GrantTable grants = app_lib::make_grants();
  // Each name carries 1 << 20 = 1048576 filler letters, once behind a known group and once with no
  // prefix, so both kinds of refusal text are covered.
  for (const std::string& command : {"plugin:window|" + std::string(1 << 20, 'x'), std::string(1 << 20, 'y')}) {
    const auto text = refusal(check_access(grants, kKnown, command, "main"));
    // A search from the back limited to position 0 is a "starts with" test. The 20 characters kept
    // are "plugin:window|" (14) and six x in the first case.
    EXPECT_EQ(text.rfind("Command " + command.substr(0, 20), 0), 0u);
    EXPECT_LT(text.size(), 300u);
  }
}

TEST(Access, PassesTheScopesWithTheCall) {
  const GrantTable grants = app_lib::make_grants();
  // Throws if the call was refused, which fails the test before an empty scope could be mistaken
  // for a granted one.
  auto fetch = std::get<Allowed>(check_access(grants, kKnown, "plugin:http|fetch_read_body", "main"));
  ASSERT_EQ(fetch.scope.allow.size(), 2u);
  EXPECT_EQ(fetch.scope.allow[0], json({{"url", "https://**"}}));
  EXPECT_EQ(fetch.scope.allow[1], json({{"url", "http://**"}}));
  EXPECT_TRUE(fetch.scope.deny.empty());
  auto read = std::get<Allowed>(check_access(grants, kKnown, "plugin:fs|read_file", "main"));
  EXPECT_TRUE(read.scope.allow.empty());
  EXPECT_TRUE(read.scope.deny.empty());
}

// A pattern must cover the whole text: "main" matches neither "main2" nor "mai". A star may stand
// for nothing, so "*" matches "".
TEST(Access, GlobPatternsAndCommandNames) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_FALSE(glob_match("main", "mai"));
  EXPECT_TRUE(glob_match("ma*", "main"));
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("m?in", "main"));
  EXPECT_TRUE(glob_match("*n*", "main"));
  EXPECT_FALSE(glob_match("*x*", "main"));

  auto name = split_command("plugin:deep-link|get_current");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->group, "deep-link");
  EXPECT_EQ(name->command, "get_current");
  // In turn: no prefix, an empty group, an empty command and no bar at all.
  for (const char* bad : {"deep-link|get_current", "plugin:|x", "plugin:x|", "plugin:x"})
    EXPECT_FALSE(split_command(bad)) << bad;
}

}  // namespace
}  // namespace morvel::shell
