/*
 * Tests the two steps from manifest text to an offered update. parse_manifest checks the JSON's
 * shape and gives a manifest or an error. offered_update then compares versions, picks the
 * platform's package and reads its signature. The second step has three outcomes: an error,
 * success with nothing to offer, and success with an update.
 */
#include <gtest/gtest.h>

#include "services/updater/manifest.hpp"

namespace morvel::updater {
namespace {

// A signature file with the four lines the parser expects. It is only read here, not verified
// against a program. Its trusted comment names 0.3.0 whatever version the manifest offers.
constexpr const char* kSignature =
    "untrusted comment: signature\n"
    "RUQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n"
    "trusted comment: version:0.3.0 platform:linux-x86_64\n"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\n";

// Builds a complete manifest with a single platform, linux-x86_64, so a test that asks for another
// platform finds no package.
std::string manifest_for(const std::string& version) {
  nlohmann::json m = {
      {"version", version},
      {"notes", "Faster search"},
      {"date", "2025-05-01T12:00:00Z"},
      {"platforms",
       {{"linux-x86_64", {{"url", "https://updates.example/morvel-" + version}, {"signature", kSignature}}}}},
  };
  return m.dump();
}

TEST(Manifest, OffersOnlyAGreaterVersion) {
  struct Case {
    const char* offered;
    bool offers;
  };
  // The running version is 0.2.0. By semantic versioning, 0.2.0-rc.1 comes before 0.2.0, and build
  // metadata does not count, so 0.2.0+rebuild is equal to it; neither is offered.
  for (auto [offered, offers] : {Case{"0.3.0", true}, Case{"0.2.1", true}, Case{"0.2.0", false}, Case{"0.1.9", false},
                                 Case{"0.2.0-rc.1", false}, Case{"0.2.0+rebuild", false}}) {
    SCOPED_TRACE(offered);
    auto manifest = parse_manifest(manifest_for(offered));
    ASSERT_TRUE(manifest) << manifest.error();
    auto update = offered_update(manifest.value(), "0.2.0", "linux-x86_64");
    ASSERT_TRUE(update) << update.error();
    // The outer result holds success or an error, the inner optional whether there is an update.
    // An old or equal version is therefore a success without a value, not an error.
    ASSERT_EQ(update.value().has_value(), offers);
    if (offers) {
      const auto& u = *update.value();
      EXPECT_EQ(u.current_version, "0.2.0");
      EXPECT_EQ(u.version, offered);
      EXPECT_EQ(u.notes, "Faster search");
      EXPECT_EQ(u.date, "2025-05-01T12:00:00Z");
      EXPECT_EQ(u.url, std::string("https://updates.example/morvel-") + offered);
      // This holds for the 0.2.1 case too, although the comment names 0.3.0: offered_update hands
      // the comment on without comparing it to the offered version.
      EXPECT_EQ(u.signature.trusted_comment, "version:0.3.0 platform:linux-x86_64");
      EXPECT_EQ(u.raw_json, nlohmann::json::parse(manifest_for(offered)));
    }
  }
}

TEST(Manifest, MalformedManifestsGiveAClearError) {
  // Each entry pairs a broken manifest with a part of the message it must cause. Apart from the
  // first two, each is a JSON object with one thing wrong, so the message can be traced to that
  // fault.
  const std::pair<std::string, const char*> cases[] = {
      {"<html>", "not JSON"},
      {"[1]", "not a JSON object"},
      {R"({"platforms":{}})", "\"version\" is missing"},
      {R"({"version":3,"platforms":{}})", "\"version\" is missing or not a text"},
      {R"({"version":"latest","platforms":{}})", "\"latest\" is not a semantic version"},
      {R"({"version":"1.0.0"})", "\"platforms\" is missing"},
      {R"({"version":"1.0.0","notes":5,"platforms":{}})", "\"notes\" is not a text"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":"x"}})", "platform \"linux-x86_64\" is not an object"},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})", "has no \"url\""},
      {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://x"}}})", "has no \"signature\""},
  };
  for (const auto& [text, error] : cases) {
    SCOPED_TRACE(text);
    auto manifest = parse_manifest(text);
    ASSERT_FALSE(manifest);
    // The common opening is checked separately from the specific part, so each message has to
    // carry both.
    EXPECT_NE(manifest.error().find("the update manifest is malformed: "), std::string::npos);
    EXPECT_NE(manifest.error().find(error), std::string::npos) << manifest.error();
  }
}

TEST(Manifest, ANewerVersionWithoutAUsablePackageForThisPlatformIsAnError) {
  auto manifest = parse_manifest(manifest_for("0.3.0")).value();
  // The version is newer, so a missing package has to be reported as an error rather than as no
  // update.
  auto missing = offered_update(manifest, "0.2.0", "linux-aarch64");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the update manifest offers version 0.3.0 but no package for linux-aarch64");

  // The signature is replaced after parsing, which shows that its text is read only when an update
  // is offered.
  manifest.platforms["linux-x86_64"].signature = "not a signature";
  auto unreadable = offered_update(manifest, "0.2.0", "linux-x86_64");
  ASSERT_FALSE(unreadable);
  EXPECT_NE(unreadable.error().find("not a minisign signature file"), std::string::npos);
}

}  // namespace
}  // namespace morvel::updater
