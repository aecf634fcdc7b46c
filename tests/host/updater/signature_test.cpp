/*
 * Checks package signatures from parsing to verdict, using real signatures made by ReleaseKey.
 * Each case of the main table prepares a package file and a signature text, which then pass
 * through parse_signature_file and verify_package against the configured key, one version and one
 * platform. The other tests hand malformed texts to the key parser and the signature parser and
 * look for the expected reason in the error. The two key pairs are shared by the suite, while each
 * package case works in its own folder.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <functional>
#include <memory>

#include "release_key.hpp"
#include "release_keys_fixture.hpp"
#include "services/updater/minisign.hpp"
#include "services/updater/release_binding.hpp"

namespace morvel::updater {
namespace {

using testing::read_file;
using testing::ReleaseKey;
using testing::SignatureStyle;
using testing::TempDir;
using testing::write_file;

constexpr const char* kPlatform = "linux-x86_64";
// The trusted comment that agrees with the version and platform given to verify_package below.
// Change it together with that call and kPlatform.
constexpr const char* kBound = "version:0.3.0 platform:linux-x86_64";

class PackageSignature : public testing::WithReleaseKeys {};

std::string replace_line(const std::string& text, std::size_t index, const std::string& line) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 0; at < text.size(); ++i) {
    auto end = text.find('\n', at);
    out += (i == index ? line : text.substr(at, end - at)) + "\n";
    at = end + 1;
  }
  return out;
}

TEST_F(PackageSignature, AcceptsOnlyTheConfiguredKeyForThisVersionAndPlatform) {
  struct Case {
    const char* name;
    // Makes the package at `file` and returns its signature file text.
    std::function<std::string(const std::filesystem::path& file)> prepare;
    const char* error;  // part of the refusal, or "" when the package passes
  };
  // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
  // of the escape.
  const std::string package =
      "\x7f"
      "ELF new program bytes";
  // Returns a function that writes the package and signs it later, when the case runs. It outlives
  // this call, so the comment, style and package are captured by value; the key is captured by
  // reference and belongs to the suite.
  auto signed_by = [&](const ReleaseKey& key, const char* comment, SignatureStyle style) {
    return [&key, comment, style, package](const std::filesystem::path& file) {
      write_file(file, package);
      return key.sign(file, comment, style);
    };
  };
  // The last four cases carry genuine signatures by the configured key, so their refusal has to
  // come from the fields of the trusted comment. The one with two versions includes the right one,
  // 0.3.0, and must still be refused.
  const Case cases[] = {
      {"prehashed, configured key", signed_by(*configured, kBound, SignatureStyle::Prehashed), ""},
      {"legacy, configured key", signed_by(*configured, kBound, SignatureStyle::Legacy), ""},
      {"extra trusted fields",
       signed_by(*configured, "timestamp:1 version:0.3.0 platform:linux-x86_64", SignatureStyle::Prehashed), ""},
      {"tampered bytes",
       [&](const std::filesystem::path& file) {
         // Signing comes before the rewrite, so the signature is genuine but covers other bytes
         // than those in the file.
         auto signature = signed_by(*configured, kBound, SignatureStyle::Prehashed)(file);
         write_file(file, package + "!");
         return signature;
       },
       "does not match its content"},
      {"tampered bytes, legacy",
       [&](const std::filesystem::path& file) {
         auto signature = signed_by(*configured, kBound, SignatureStyle::Legacy)(file);
         // Only one letter differs and the length stays the same, so a size comparison could not
         // find the change.
         write_file(file,
                    "\x7f"
                    "ELF nEw program bytes");
         return signature;
       },
       "does not match its content"},
      {"another key", signed_by(*other, kBound, SignatureStyle::Prehashed), "signed with another key"},
      {"another key wearing the configured key's id",
       [&](const std::filesystem::path& file) {
         // This signature is made only to learn the configured key's id. The other key then signs
         // the same bytes, and its signature is given that id, so the id comparison passes and the
         // signature check itself has to refuse.
         auto mine = parse_signature_file(signed_by(*configured, kBound, SignatureStyle::Prehashed)(file)).value();
         auto theirs = signed_by(*other, kBound, SignatureStyle::Prehashed)(file);
         auto parsed = parse_signature_file(theirs).value();
         // Rewrite the key id inside the signature line.
         std::string raw = "ED" + std::string(mine.key_id.begin(), mine.key_id.end()) +
                           std::string(parsed.signature.begin(), parsed.signature.end());
         // The tag, the 8-byte key id and the 64-byte signature make 74 bytes, which is 100 Base64
         // characters plus the terminating zero removed below.
         std::string line(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
         sodium_bin2base64(line.data(), line.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                           sodium_base64_VARIANT_ORIGINAL);
         line.pop_back();
         return replace_line(theirs, 1, line);
       },
       "does not match its content"},
      {"edited trusted comment",
       [&](const std::filesystem::path& file) {
         // The comment is signed for 0.2.9 and then swapped for one with the expected version and
         // platform. Its fields now look right, so only the signature over the comment can reveal
         // the edit.
         auto signature =
             signed_by(*configured, "version:0.2.9 platform:linux-x86_64", SignatureStyle::Prehashed)(file);
         return replace_line(signature, 2, std::string("trusted comment: ") + kBound);
       },
       "trusted comment has been altered"},
      {"signed for another version",
       signed_by(*configured, "version:0.2.1 platform:linux-x86_64", SignatureStyle::Prehashed),
       "signed for version 0.2.1, not 0.3.0"},
      {"signed for another platform",
       signed_by(*configured, "version:0.3.0 platform:linux-aarch64", SignatureStyle::Prehashed),
       "signed for platform linux-aarch64"},
      {"comment without a version", signed_by(*configured, "platform:linux-x86_64", SignatureStyle::Prehashed),
       "exactly one version and platform"},
      {"two versions",
       signed_by(*configured, "version:0.1.0 version:0.3.0 platform:linux-x86_64", SignatureStyle::Prehashed),
       "exactly one version and platform"},
  };

  auto key = parse_public_key_base64(configured->pubkey_base64());
  ASSERT_TRUE(key) << key.error();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto file = dir.path() / "morvel";
    auto signature = parse_signature_file(c.prepare(file));
    // Parsing must succeed even for the cases that are refused, so that the refusal comes from
    // verify_package.
    ASSERT_TRUE(signature) << signature.error();
    auto verdict = verify_package(key.value(), signature.value(), file, "0.3.0", kPlatform);
    if (*c.error == '\0') {
      EXPECT_TRUE(verdict) << verdict.error();
    } else {
      // Stops here if the package passed, because the next line reads an error that exists only
      // after a refusal.
      ASSERT_FALSE(verdict);
      EXPECT_NE(verdict.error().find(c.error), std::string::npos) << verdict.error();
    }
  }
}

TEST_F(PackageSignature, ConfiguredKeyTextIsTheWholePublicKeyFileInBase64) {
  // 152 characters, or 148 when the key id happens to print with fewer hex digits.
  auto text = configured->pubkey_base64();
  // Base64 turns each started group of three bytes into four characters: 112 to 114 bytes give
  // 152, and 109 to 111 give 148.
  EXPECT_TRUE(text.size() == 152u || text.size() == 148u) << text;
  EXPECT_TRUE(parse_public_key_base64(text));

  const std::pair<std::string, const char*> malformed[] = {
      {"", "not a minisign public key file"},
      {"not base64!", "not valid Base64"},
      // A key line that is too short.
      {"dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRQUFBQUFBQUE9Cg==", "not a valid minisign Ed25519 key"},
      // A key line of the right length but with another algorithm tag.
      {"dW50cnVzdGVkIGNvbW1lbnQ6IHgKUlhRQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE=",
       "not a valid minisign Ed25519 key"},
  };
  // A short key line and a wrong algorithm tag share one message, so callers cannot tell those two
  // apart by the text.
  for (const auto& [input, error] : malformed) {
    SCOPED_TRACE(input);
    auto key = parse_public_key_base64(input);
    ASSERT_FALSE(key);
    EXPECT_NE(key.error().find(error), std::string::npos) << key.error();
  }
}

TEST(SignatureFile, MalformedFilesAreRefusedWithAReason) {
  // The second input stops after two lines, too few for a signature file. The third has all four
  // lines but unusable contents. The last has the same fourth line as the third, yet the algorithm
  // must be the reason given.
  const std::pair<std::string, const char*> cases[] = {
      {"", "not a minisign signature file"},
      {"untrusted comment: x\nRUQ=\n", "not a minisign signature file"},
      {"untrusted comment: x\nAAAA\ntrusted comment: t\nAAAA\n", "malformed"},
      {"untrusted comment: x\n"
       "RXgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n"
       "trusted comment: t\nAAAA\n",
       "unknown algorithm"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    auto signature = parse_signature_file(input);
    ASSERT_FALSE(signature);
    EXPECT_NE(signature.error().find(error), std::string::npos) << signature.error();
  }
}

}  // namespace
}  // namespace morvel::updater
