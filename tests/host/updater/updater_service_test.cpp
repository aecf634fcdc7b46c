#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include "local_http_server.hpp"
#include "release_binding.hpp"
#include "release_key.hpp"
#include "shell/reply_state.h"
#include "updater_service.hpp"

namespace morvel::updater {
namespace {

using testing::LocalHttpServer;
using testing::ReleaseKey;
using testing::TempDir;
using testing::readFile;
using testing::writeFile;

// The shell as the service sees it: a configuration, and channel messages kept in order.
class RecordingShell final : public shell::Shell {
 public:
  explicit RecordingShell(shell::json config) : config_(std::move(config)) {}

  void emit(std::string, shell::json) override {}
  void send(const shell::Channel& channel, shell::json message) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({channel, std::move(message)});
  }
  void post(std::function<void()> fn) override { fn(); }
  void add_route(std::string, shell::RouteHandler) override {}
  shell::json service_config(std::string_view name) const override {
    return name == "updater" ? config_ : shell::json();
  }
  std::string data_dir() const override { return "/nonexistent"; }
  std::vector<std::string> arguments() const override { return {"morvel"}; }
  GtkWindow* window(std::string_view) const override { return nullptr; }
  GtkApplication* application() const override { return nullptr; }
  void quit() override {}
  void after_loop(std::function<void()>) override {}

  std::vector<std::pair<shell::Channel, shell::json>> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  shell::json config_;
  std::mutex mutex_;
  std::vector<std::pair<shell::Channel, shell::json>> sent_;
};

struct CommandAnswer {
  bool resolved = false;
  shell::json value;
  std::string rejection;
};

// Calls the service as the shell does and waits for its one answer.
CommandAnswer call(shell::Service& service, const std::string& command, shell::json payload) {
  auto promise = std::make_shared<std::promise<CommandAnswer>>();
  auto future = promise->get_future();
  auto state = std::make_shared<shell::Reply::State>("plugin:updater|" + command, [promise](shell::Outcome outcome) {
    if (auto* value = std::get_if<shell::json>(&outcome))
      promise->set_value({true, *value, {}});
    else
      promise->set_value({false, nullptr, std::get<shell::Rejection>(outcome).message});
  });
  EXPECT_TRUE(service.provides(command));
  service.handle(shell::Call{command, std::move(payload), "main", {}}, shell::Reply(std::move(state)));
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << command << " did not answer";
    return {};
  }
  return future.get();
}

class UpdaterServiceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    installed = dir.path() / "morvel";
    writeFile(installed, "old program");
    ::chmod(installed.c_str(), 0755);
    writeFile(dir.path() / "package-source", "new program");
    auto signature = key.sign(dir.path() / "package-source", "version:0.3.0 platform:" + platform());
    std::filesystem::remove(dir.path() / "package-source");
    server.serve("/morvel-0.3.0", {.body = "new program"});
    server.serve("/manifest.json",
                 {.body = nlohmann::json({{"version", "0.3.0"},
                                          {"platforms",
                                           {{platform(), {{"url", server.url("/morvel-0.3.0")}, {"signature", signature}}}}}})
                              .dump()});
    shell = std::make_unique<RecordingShell>(
        shell::json{{"endpoints", {server.url("/manifest.json")}}, {"pubkey", key.pubkeyBase64()}});
    service = make_updater_service({.currentVersion = "0.2.0",
                                    .installedProgram = installed,
                                    .addressPolicy = {.allowLoopbackHttp = true}});
    service->setup(*shell);
  }

  static std::string platform() { return std::string(currentPlatform()); }

  ReleaseKey key;
  LocalHttpServer server;
  TempDir dir;
  std::filesystem::path installed;
  std::unique_ptr<RecordingShell> shell;
  std::unique_ptr<shell::Service> service;
};

TEST_F(UpdaterServiceCommands, CheckThenInstallThroughTheCommands) {
  EXPECT_EQ(service->name(), "updater");
  EXPECT_FALSE(service->provides("restart"));

  auto checked = call(*service, "check", nullptr);
  ASSERT_TRUE(checked.resolved) << checked.rejection;
  EXPECT_EQ(checked.value["version"], "0.3.0");
  EXPECT_EQ(checked.value["currentVersion"], "0.2.0");
  EXPECT_TRUE(checked.value["body"].is_null());
  ASSERT_TRUE(checked.value["rid"].is_number_unsigned());

  auto installedAnswer = call(*service, "download_and_install", {{"onEvent", "__CHANNEL__:41"}, {"rid", checked.value["rid"]}});
  ASSERT_TRUE(installedAnswer.resolved) << installedAnswer.rejection;
  EXPECT_TRUE(installedAnswer.value.is_null());
  EXPECT_EQ(readFile(installed), "new program");

  auto sent = shell->sent();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& [channel, message] : sent) EXPECT_EQ(channel, (shell::Channel{41, "main"}));
  EXPECT_EQ(sent[0].second, shell::json({{"event", "Started"}, {"data", {{"contentLength", 11}}}}));
  EXPECT_EQ(sent[1].second, shell::json({{"event", "Progress"}, {"data", {{"chunkLength", 11}}}}));
  EXPECT_EQ(sent[2].second, shell::json({{"event", "Finished"}}));
}

TEST_F(UpdaterServiceCommands, InstallRefusesCallsWithoutAChannelOrAKnownHandle) {
  auto checked = call(*service, "check", shell::json::object());
  ASSERT_TRUE(checked.resolved) << checked.rejection;
  auto rid = checked.value["rid"];

  const std::pair<shell::json, const char*> cases[] = {
      {{{"rid", rid}}, "download_and_install needs an onEvent channel"},
      {{{"onEvent", "not a channel"}, {"rid", rid}}, "download_and_install needs an onEvent channel"},
      {{{"onEvent", "__CHANNEL__:1"}}, "no offered update has this rid"},
      {{{"onEvent", "__CHANNEL__:1"}, {"rid", rid.get<std::uint64_t>() + 1}}, "no offered update has this rid"},
      {{{"onEvent", "__CHANNEL__:1"}, {"rid", "1"}}, "no offered update has this rid"},
  };
  for (const auto& [payload, error] : cases) {
    SCOPED_TRACE(payload.dump());
    auto answer = call(*service, "download_and_install", payload);
    ASSERT_FALSE(answer.resolved);
    EXPECT_NE(answer.rejection.find(error), std::string::npos) << answer.rejection;
  }
  EXPECT_EQ(readFile(installed), "old program");
  EXPECT_TRUE(shell->sent().empty());
}

TEST_F(UpdaterServiceCommands, CheckAnswersNothingWhenNotNewerAndRejectsFailures) {
  server.serve("/manifest.json", {.body = R"({"version":"0.2.0","platforms":{}})"});
  auto same = call(*service, "check", nullptr);
  ASSERT_TRUE(same.resolved) << same.rejection;
  EXPECT_TRUE(same.value.is_null());

  server.serve("/manifest.json", {.body = "not json"});
  auto broken = call(*service, "check", nullptr);
  ASSERT_FALSE(broken.resolved);
  EXPECT_EQ(broken.rejection, "the update manifest is malformed: not JSON");
}

TEST_F(UpdaterServiceCommands, TheBuildsSettingsServeWhenTheShellConfiguresNone) {
  RecordingShell unconfigured(nullptr);
  auto built = make_updater_service({.currentVersion = "0.2.0",
                                     .endpoints = {server.url("/manifest.json")},
                                     .pubkey = key.pubkeyBase64(),
                                     .installedProgram = installed,
                                     .addressPolicy = {.allowLoopbackHttp = true}});
  built->setup(unconfigured);
  auto checked = call(*built, "check", nullptr);
  ASSERT_TRUE(checked.resolved) << checked.rejection;
  EXPECT_EQ(checked.value["version"], "0.3.0");

  auto keyless = make_updater_service({.currentVersion = "0.2.0", .endpoints = {server.url("/manifest.json")}});
  keyless->setup(unconfigured);
  auto refused = call(*keyless, "check", nullptr);
  ASSERT_FALSE(refused.resolved);
  EXPECT_EQ(refused.rejection, "no update public key is configured in this build");
}

}  // namespace
}  // namespace morvel::updater
