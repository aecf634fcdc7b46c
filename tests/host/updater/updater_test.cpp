/*
 * Tests checking for and installing updates by calling the functions directly, against a local
 * HTTP server and a program file in a temporary folder. publish signs a package and serves it with
 * a manifest, offered fetches that offer, and install downloads it while collecting the channel
 * messages. The tests vary the settings, the server's answers or the signing key, then compare the
 * error text and what is left in the folder. Some loops call SetUp again so that a case does not
 * inherit changed settings or an already replaced program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <numeric>

#include "local_http_server.hpp"
#include "release_key.hpp"
#include "release_keys_fixture.hpp"
#include "services/updater/updater.hpp"
#include "unprivileged.hpp"

namespace morvel::updater {
namespace {

using testing::Answer;
using testing::LocalHttpServer;
using testing::read_file;
using testing::ReleaseKey;
using testing::TempDir;
using testing::write_file;

const std::string kOldProgram =
    "\x7f"
    "ELF the installed program";

// A package large enough to arrive in many pieces.
std::string new_program() {
  std::string bytes =
      "\x7f"
      "ELF the new program ";
  // The growing numbers (0, 7919, 15838 and so on) make the content differ from place to place, so
  // a lost or swapped piece shows up in a comparison. The result is the same on each call and ends
  // just past 300,000 bytes, long before the product could overflow an int.
  for (int i = 0; bytes.size() < 300'000; ++i) bytes += std::to_string(i * 7919) + ' ';
  return bytes;
}

class Updater : public testing::WithReleaseKeys {
 protected:
  // Safe to repeat within a test: it rewrites the old program and replaces the settings as a
  // whole, which undoes a cleared key, another address or a lowered limit. It does not touch the
  // answers the server already has.
  void SetUp() override {
    installed = dir.path() / "morvel";
    write_file(installed, kOldProgram);
    ::chmod(installed.c_str(), 0755);
    settings = UpdaterSettings{
        .endpoints = {server.url("/manifest.json")},
        .pubkey = configured->pubkey_base64(),
        .address_policy = {.allow_loopback_http = true},
        .current_version = "0.2.0",
        .installed_program = installed,
        .platform = "linux-x86_64",
    };
  }

  // Serves `bytes` as version `version`'s package, signed by `key` for
  // `signed_for` (the same version unless given), and the manifest offering it.
  void publish(const std::string& version, const std::string& bytes, const ReleaseKey& key, Answer package = {},
               std::string signed_for = {}) {
    // Signing happens in a separate folder, because the tests count the entries in the install
    // folder and expect to find the program alone.
    TempDir signing;
    auto file = signing.path() / "package";
    write_file(file, bytes);
    // The two differ when an old package is passed off as new: with version 0.3.0 and signed_for
    // 0.2.5, the manifest says 0.3.0 while the signed comment says 0.2.5.
    if (signed_for.empty()) signed_for = version;
    auto signature = key.sign(file, "version:" + signed_for + " platform:linux-x86_64");
    package.body = bytes;
    // The caller's choices, such as a 404 status or no length, stay in the answer; its body was
    // just replaced by the signed bytes.
    server.serve("/morvel-" + version, package);
    nlohmann::json manifest = {
        {"version", version},
        {"notes", "Notes for " + version},
        {"date", "2025-05-01T12:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", server.url("/morvel-" + version)}, {"signature", signature}}}}},
    };
    server.serve("/manifest.json", {.body = manifest.dump()});
  }

  // For cases where an update must be offered, since the result is dereferenced. Tests that expect
  // a refusal or no offer call check_for_update themselves.
  OfferedUpdate offered() {
    auto update = check_for_update(settings);
    EXPECT_TRUE(update) << update.error();
    EXPECT_TRUE(update && update.value());
    return *update.value();
  }

  // Installs and returns the channel's messages.
  std::pair<Status, std::vector<nlohmann::json>> install(const OfferedUpdate& update) {
    std::vector<nlohmann::json> messages;
    // Events are turned into their channel form as they arrive, so the list keeps their order.
    auto done =
        download_and_install(settings, update, [&](const DownloadEvent& e) { messages.push_back(channel_message(e)); });
    return {done, messages};
  }

  void expect_unchanged() {
    EXPECT_EQ(read_file(installed), kOldProgram);
    // One entry means the installed program alone; a partly downloaded file beside it would make
    // two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a staged file was left behind";
  }

  LocalHttpServer server;
  TempDir dir;
  std::filesystem::path installed;
  UpdaterSettings settings;
};

TEST_F(Updater, CheckAnswersARecordOnlyForAGreaterVersion) {
  // The running version is 0.2.0, so the cases are a greater, an equal and a lower version.
  for (auto [version, offers] : {std::pair{"0.3.0", true}, {"0.2.0", false}, {"0.1.5", false}}) {
    SCOPED_TRACE(version);
    publish(version, new_program(), *configured);
    auto update = check_for_update(settings);
    ASSERT_TRUE(update) << update.error();
    // There are two layers: the outer result tells whether the check worked, the inner one whether
    // there is an offer. Not being newer is a success without an offer.
    ASSERT_EQ(update.value().has_value(), offers);
    if (!offers) continue;
    // The 7 is an arbitrary handle that the record must carry back as its rid.
    auto record = update_record(7, *update.value());
    EXPECT_EQ(record["rid"], 7);
    EXPECT_EQ(record["currentVersion"], "0.2.0");
    EXPECT_EQ(record["version"], version);
    EXPECT_EQ(record["date"], "2025-05-01T12:00:00Z");
    EXPECT_EQ(record["body"], std::string("Notes for ") + version);
    EXPECT_EQ(record["rawJson"]["platforms"]["linux-x86_64"]["url"], server.url(std::string("/morvel-") + version));
  }
}

TEST_F(Updater, CheckFailuresAreClear) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  };
  // The oversized manifest is 2 << 20, or 2,097,152 bytes, twice the allowed 1,048,576. For the
  // unreachable server the expected text ends at the colon, since the rest depends on the
  // connection error. The loopback exception is on for updates.example and must not cover it; the
  // next case turns the exception off and the local server is refused as well.
  const Case cases[] = {
      {"malformed manifest", [&] { server.serve("/manifest.json", {.body = "{\"version\": \"0.3.0\""}); },
       "the update manifest is malformed: not JSON"},
      {"manifest missing", [&] { server.serve("/manifest.json", {.status = 404}); },
       "the update server answered HTTP 404"},
      {"manifest too large", [&] { server.serve("/manifest.json", {.body = std::string(2 << 20, ' ')}); },
       "the update manifest is larger than the allowed 1048576 bytes"},
      {"server unreachable", [&] { settings.endpoints = {"http://127.0.0.1:1/manifest.json"}; },
       "the update manifest from http://127.0.0.1:1/manifest.json failed: "},
      {"plain http elsewhere", [&] { settings.endpoints = {"http://updates.example/manifest.json"}; },
       "the update address must use https"},
      {"plain http where the build does not allow it", [&] { settings.address_policy.allow_loopback_http = false; },
       "the update address must use https"},
      {"no key", [&] { settings.pubkey.clear(); }, "no update public key is configured"},
      {"no address", [&] { settings.endpoints.clear(); }, "no update address is configured"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp has to come before arrange, because it would overwrite the settings the case changes.
    SetUp();
    c.arrange();
    auto update = check_for_update(settings);
    ASSERT_FALSE(update);
    EXPECT_NE(update.error().find(c.error), std::string::npos) << update.error();
  }
}

TEST_F(Updater, CheckFollowsRedirectsOnlyToAllowedAddresses) {
  publish("0.3.0", new_program(), *configured);
  server.serve("/moved", {.status = 302, .location = server.url("/manifest.json")});
  // The check starts at an address that only redirects, so the offer proves that the redirect was
  // followed.
  settings.endpoints = {server.url("/moved")};
  EXPECT_TRUE(offered().version == "0.3.0");

  // The first address is still allowed; the refusal must concern the redirect's target, which the
  // error names.
  server.serve("/moved", {.status = 302, .location = "http://updates.example/manifest.json"});
  auto refused = check_for_update(settings);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the update address must use https: http://updates.example/manifest.json");
}

TEST_F(Updater, InstallSendsStartedProgressFinishedAndReplacesTheProgram) {
  for (bool send_length : {true, false}) {
    SCOPED_TRACE(send_length ? "with a length" : "without a length");
    // The first round installs the new program, so the old one has to be put back before the
    // second.
    SetUp();
    const auto bytes = new_program();
    publish("0.3.0", bytes, *configured, {.send_length = send_length});
    auto [done, messages] = install(offered());
    ASSERT_TRUE(done) << done.error();

    // Started, Finished and at least two Progress messages, which shows that the package arrived
    // in more than one piece.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages.front()["event"], "Started");
    if (send_length)
      EXPECT_EQ(messages.front()["data"], nlohmann::json({{"contentLength", bytes.size()}}));
    else
      EXPECT_EQ(messages.front()["data"], nlohmann::json::object());
    EXPECT_EQ(messages.back(), nlohmann::json({{"event", "Finished"}}));
    std::uint64_t sum = 0;
    // Skips the first and last messages; the chunk lengths between them must add up to the whole
    // package, whether or not its length was announced.
    for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
      ASSERT_EQ(messages[i]["event"], "Progress");
      sum += messages[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(sum, bytes.size());

    EXPECT_EQ(read_file(installed), bytes);
    struct stat st {};
    ::stat(installed.c_str(), &st);
    // The replacement must keep the 0755 that SetUp gave the old program, or it could not be
    // started.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST_F(Updater, RefusedOrFailedInstallsLeaveTheProgramUnchanged) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* error;
  };
  // The older package has a genuine signature by the configured key, so only the version in its
  // comment gives it away. The package over the limit is sent without a length, so its 300,000 or
  // more bytes have to be caught against the limit of 100,000 as they arrive.
  const Case cases[] = {
      {"signed with another key", [&] { publish("0.3.0", new_program(), *other); }, "signed with another key"},
      {"an older signed package offered as newer", [&] { publish("0.3.0", new_program(), *configured, {}, "0.2.5"); },
       "signed for version 0.2.5, not 0.3.0"},
      {"package missing", [&] { publish("0.3.0", new_program(), *configured, {.status = 404}); },
       "the update server answered HTTP 404"},
      {"package larger than allowed",
       [&] {
         publish("0.3.0", new_program(), *configured, {.send_length = false});
         settings.package_limits.max_bytes = 100'000;
       },
       "the update download is larger than the allowed 100000 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    // The check itself must succeed in each case; the failure belongs to the install.
    auto [done, messages] = install(offered());
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find(c.error), std::string::npos) << done.error();
    expect_unchanged();
  }
}

TEST_F(Updater, AnUnwritableInstallFolderFailsClearlyBeforeDownloading) {
  publish("0.3.0", new_program(), *configured);
  // The offer is fetched while the folder is still writable, so only the install runs under the
  // restriction.
  auto update = offered();
  // The step may run in a child process, where the messages list would be lost. Whether events
  // were sent is therefore added to the returned text, and the exact comparison below fails if
  // there were any.
  auto error = testing::run_without_write_access(dir.path(), [&] {
    auto [done, messages] = install(update);
    return done ? std::string("installed") : done.error() + (messages.empty() ? "" : " (events sent)");
  });
  EXPECT_EQ(error, "the update cannot be installed: the folder " + dir.path().string() +
                       " is not writable (Permission denied); the installed program was left unchanged");
  // No request for the package shows that the folder was tried before the download began.
  EXPECT_EQ(server.requests_for("/morvel-0.3.0"), 0);
  expect_unchanged();
}

}  // namespace
}  // namespace morvel::updater
