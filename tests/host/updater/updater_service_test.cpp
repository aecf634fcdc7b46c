/*
 * Drives the updater service through its commands, against a local HTTP server that offers a
 * signed package. SetUp writes the installed program, signs the new one, serves it with a
 * manifest, and passes the address and public key to the service through the fake shell's
 * configuration. The tests call check, take the rid from its answer and hand it to
 * download_and_install along with a channel. They then compare the answers, the channel messages
 * and the installed file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "fake_shell.hpp"
#include "local_http_server.hpp"
#include "release_key.hpp"
#include "services/updater/release_binding.hpp"
#include "services/updater/updater_service.hpp"

namespace morvel::updater {
namespace {

using testing::LocalHttpServer;
using testing::read_file;
using testing::ReleaseKey;
using testing::TempDir;
using testing::write_file;

using morvel::testing::Answer;
using morvel::testing::FakeShell;

class UpdaterServiceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    installed = dir.path() / "morvel";
    write_file(installed, "old program");
    ::chmod(installed.c_str(), 0755);
    // The signing tool needs a file, so the new program is written here only to be signed and is
    // removed again afterwards.
    write_file(dir.path() / "package-source", "new program");
    // The signature covers these bytes, this version and the running build's platform. The served
    // body and the manifest below must agree with all three, or the install is refused.
    auto signature = key.sign(dir.path() / "package-source", "version:0.3.0 platform:" + platform());
    std::filesystem::remove(dir.path() / "package-source");
    server.serve("/morvel-0.3.0", {.body = "new program"});
    server.serve(
        "/manifest.json",
        {.body = nlohmann::json(
                     {{"version", "0.3.0"},
                      {"platforms", {{platform(), {{"url", server.url("/morvel-0.3.0")}, {"signature", signature}}}}}})
                     .dump()});
    shell = std::make_unique<FakeShell>();
    shell->config = shell::json{{"endpoints", {server.url("/manifest.json")}}, {"pubkey", key.pubkey_base64()}};
    // Version 0.2.0 makes the offered 0.3.0 newer, and the loopback exception is needed because
    // the local server is reached over plain http.
    service = make_updater_service(
        {.current_version = "0.2.0", .installed_program = installed, .address_policy = {.allow_loopback_http = true}});
    service->setup(*shell);
  }

  static std::string platform() { return std::string(current_platform()); }

  // An ordinary member, so each test makes its own key pair, unlike the suites that share theirs.
  ReleaseKey key;
  LocalHttpServer server;
  TempDir dir;
  std::filesystem::path installed;
  std::unique_ptr<FakeShell> shell;

  // Every call must be answered.
  Answer call(shell::Service& on, const std::string& command, shell::json payload) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns an answer.
    auto answer = shell->call(on, command, std::move(payload));
    EXPECT_TRUE(answer.answered) << command << " did not answer";
    return answer;
  }
  // Declared last and so destroyed first, while the shell it was set up with and the server still
  // exist.
  std::unique_ptr<shell::Service> service;
};

TEST_F(UpdaterServiceCommands, CheckThenInstallThroughTheCommands) {
  EXPECT_EQ(service->name(), "updater");
  EXPECT_FALSE(service->provides("restart"));

  auto checked = call(*service, "check", nullptr);
  ASSERT_TRUE(checked.ok) << checked.message;
  EXPECT_EQ(checked.value["version"], "0.3.0");
  EXPECT_EQ(checked.value["currentVersion"], "0.2.0");
  // The served manifest has no notes, so the body is null rather than missing or empty text.
  EXPECT_TRUE(checked.value["body"].is_null());
  ASSERT_TRUE(checked.value["rid"].is_number_unsigned());

  // The number after the prefix is the channel id, so the messages below must arrive on channel
  // 41.
  auto installed_answer =
      call(*service, "download_and_install", {{"onEvent", "__CHANNEL__:41"}, {"rid", checked.value["rid"]}});
  ASSERT_TRUE(installed_answer.ok) << installed_answer.message;
  EXPECT_TRUE(installed_answer.value.is_null());
  EXPECT_EQ(read_file(installed), "new program");

  auto sent = shell->sent();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& [channel, message] : sent) EXPECT_EQ(channel, (shell::Channel{41, "main"}));
  // "new program" is 11 bytes, and the test expects it in one piece: the announced length and the
  // single chunk are both 11.
  EXPECT_EQ(sent[0].second, shell::json({{"event", "Started"}, {"data", {{"contentLength", 11}}}}));
  EXPECT_EQ(sent[1].second, shell::json({{"event", "Progress"}, {"data", {{"chunkLength", 11}}}}));
  EXPECT_EQ(sent[2].second, shell::json({{"event", "Finished"}}));
}

TEST_F(UpdaterServiceCommands, InstallRefusesCallsWithoutAChannelOrAKnownHandle) {
  auto checked = call(*service, "check", shell::json::object());
  ASSERT_TRUE(checked.ok) << checked.message;
  auto rid = checked.value["rid"];

  // The first two cases have a valid rid but no usable channel. The others have a channel, but the
  // rid is absent, one above the number handed out, or text instead of a number.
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
    ASSERT_FALSE(answer.ok);
    EXPECT_NE(answer.message.find(error), std::string::npos) << answer.message;
  }
  // A refused call must leave the program alone and send nothing, not even Started.
  EXPECT_EQ(read_file(installed), "old program");
  EXPECT_TRUE(shell->sent().empty());
}

TEST_F(UpdaterServiceCommands, CheckAnswersNothingWhenNotNewerAndRejectsFailures) {
  // The manifest lists no platforms, yet the answer is a success with null, because 0.2.0 is not
  // newer than the running 0.2.0.
  server.serve("/manifest.json", {.body = R"({"version":"0.2.0","platforms":{}})"});
  auto same = call(*service, "check", nullptr);
  ASSERT_TRUE(same.ok) << same.message;
  EXPECT_TRUE(same.value.is_null());

  // The same path now has to give the new body; a broken manifest is a rejection, unlike the null
  // answer for no update.
  server.serve("/manifest.json", {.body = "not json"});
  auto broken = call(*service, "check", nullptr);
  ASSERT_FALSE(broken.ok);
  EXPECT_EQ(broken.message, "the update manifest is malformed: not JSON");
}

}  // namespace
}  // namespace morvel::updater
