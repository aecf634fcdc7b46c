// Deep links over a private session bus, and restarting the program.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_shell.hpp"
#include "services/deeplink/deeplink_service.hpp"
#include "services/deeplink/links.hpp"
#include "services/process/restart.hpp"

using morvel::testing::FakeShell;
using morvel::testing::json;
using namespace std::chrono_literals;

// Checks how links are picked out of command-line arguments, handed from a second launch to the
// running one over D-Bus, and dropped on a restart. The bus and restart tests start real helper
// programs with spawn and judge them by exit status, recorded shell events or a log file. Tests on
// PrivateBus get their own bus daemon, started before the service is set up and inherited by the
// children through the environment. While a child may be calling this process, the main context
// has to keep running, so those tests wait with wait_while_pumping.
extern char** environ;

namespace {

// Helper programs are looked up in the directory of the installed executable, so they must be
// placed beside it.
std::string helper(const char* name) {
  return (std::filesystem::path(morvel::process::installed_executable()).parent_path() / name).string();
}

// The argv pointers borrow from args, which therefore has to outlive the posix_spawn call. args[0]
// must be a path, since posix_spawn does not search PATH.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

// Runs the main context (where bus calls arrive) until the child ends; its exit status.
std::optional<int> wait_while_pumping(pid_t pid, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // FALSE keeps an iteration from blocking when nothing is pending, so the child and the
    // deadline still get checked.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    int status = 0;
    // A child ended by a signal has no exit status and gives -1, which keeps it distinct from the
    // nullopt of a timeout.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(2ms);
  }
  kill(pid, SIGKILL);
  // Reaps the killed child so that it does not stay behind as a zombie.
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    // Points DBUS_SESSION_BUS_ADDRESS at the new daemon, so it has to run before anything connects
    // to the session bus.
    g_test_dbus_up(bus);
  }
  void TearDown() override {
    g_test_dbus_down(bus);
    g_object_unref(bus);
  }
  GTestDBus* bus = nullptr;
};

}  // namespace

TEST(DeepLinks, ArgumentsAndSchemes) {
  auto schemes = morvel::deeplink::schemes_from_config(json{{"desktop", {{"schemes", {"morvel"}}}}});
  EXPECT_EQ(schemes, std::vector<std::string>{"morvel"});
  EXPECT_EQ(morvel::deeplink::schemes_from_config(nullptr), std::vector<std::string>{"morvel"});
  std::vector<std::string> args{"morvel:argv0", "--verbose", "morvel://import?url=a", "MORVEL:recipe/1", "morvelx:no",
                                "https://x",    "morvel:"};
  // The first argument is skipped even though it looks like a link. The scheme matches in either
  // letter case and must end at the colon, so "morvelx:no" is out while a bare "morvel:" counts.
  EXPECT_EQ(morvel::deeplink::links_in(args, schemes),
            (std::vector<std::string>{"morvel://import?url=a", "MORVEL:recipe/1", "morvel:"}));
  EXPECT_EQ(morvel::process::restart_arguments(args, schemes),
            (std::vector<std::string>{"morvel:argv0", "--verbose", "morvelx:no", "https://x"}));
}

TEST_F(PrivateBus, SecondLaunchHandsItsLinksToTheRunningProgram) {
  FakeShell shell;
  shell.args = {"/opt/morvel/bin/morvel", "morvel://recipe/start"};
  auto service = morvel::deeplink::make_deeplink_service();
  service->setup(shell);

  // The starting link waits for the page to listen, then arrives once.
  EXPECT_TRUE(shell.events.empty());
  service->on_listen("deep-link://new-url", "main");
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].second, json({"morvel://recipe/start"}));
  service->on_listen("deep-link://new-url", "main");  // a reloaded page listens again
  EXPECT_EQ(shell.events.size(), 1u);
  shell.events.clear();

  // The --flag argument must not show up in the event below, and both links must arrive together
  // in one event.
  pid_t second = spawn(
      {helper("second_launch"), "--flag", "morvel://import?url=https%3A%2F%2Fa.test%2Fsoup", "morvel://recipe/2"});
  // Only a guard against a hang (a bus call left waiting), not a speed check.
  auto status = wait_while_pumping(second, 20s);
  ASSERT_TRUE(status.has_value()) << "the second launch did not end";
  EXPECT_EQ(*status, 0);
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].first, "deep-link://new-url");
  EXPECT_EQ(shell.events[0].second, json({"morvel://import?url=https%3A%2F%2Fa.test%2Fsoup", "morvel://recipe/2"}));

  // After the release a new start owns the name itself.
  for (auto& fn : shell.after_loop_calls) fn();
  // The service object is still alive here, so the name is freed by the after-loop calls and not
  // by its destructor. The helper's status tells the cases apart: 0 above, 3 here.
  pid_t third = spawn({helper("second_launch"), "morvel://recipe/3"});
  EXPECT_EQ(wait_while_pumping(third, 20s), std::optional<int>(3));
}

TEST_F(PrivateBus, NothingOpenedMeansNoLink) {
  FakeShell shell;
  auto service = morvel::deeplink::make_deeplink_service();
  service->setup(shell);
  service->on_listen("deep-link://new-url", "main");
  EXPECT_TRUE(shell.events.empty());
}

TEST(Restart, StartsTheInstalledProgramAgainWithoutLinks) {
  auto log = std::filesystem::temp_directory_path() / ("morvel-restart-" + std::to_string(getpid()) + ".log");
  // A log left by an earlier process with the same id would add lines to the count.
  std::filesystem::remove(log);
  pid_t first = spawn({helper("restart_probe"), log.string(), "--profile", "morvel://import?url=x", "two words"});
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> lines;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // The first process may end before the restarted one has written its line, so the log is polled.
  while (lines.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    std::ifstream in(log);
    // Each pass rereads the file from its start; without clearing, one line read twice would pass
    // for two.
    lines.clear();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::filesystem::remove(log);
  ASSERT_EQ(lines.size(), 2u);
  // Splits a log line at each '|': "7|/bin/p|a b" gives "7", "/bin/p" and "a b".
  auto fields = [](const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, '|');) out.push_back(f);
    return out;
  };
  auto before = fields(lines[0]), after = fields(lines[1]);
  EXPECT_NE(before[0], after[0]);  // another process
  EXPECT_EQ(before[1], after[1]);  // of the same executable
  // From the third field on come the arguments: the link is gone, the others keep their order, and
  // "two words" is still a single argument.
  EXPECT_EQ(std::vector<std::string>(after.begin() + 2, after.end()),
            (std::vector<std::string>{log.string(), "--profile", "two words"}));
}
