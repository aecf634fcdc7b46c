/*
 * Decides whether a downloaded package is the release that was expected. verify_package has
 * verify_file check the signatures first, and only then compares the version and platform named in
 * the trusted comment. The order matters because the comment proves nothing until its own
 * signature has been verified.
 */
#include "services/updater/release_binding.hpp"

#include <optional>
#include <string>

namespace morvel::updater {

std::string_view current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#elif defined(__riscv) && __riscv_xlen == 64
  return "linux-riscv64";
#else
#error "no update platform name for this architecture"
#endif
}

Status check_release_binding(std::string_view trusted_comment, std::string_view version, std::string_view platform) {
  std::optional<std::string_view> signed_version, signed_platform;
  bool repeated = false;
  std::string_view rest = trusted_comment;
  // Each pass takes one field up to a space or tab. Two separators in a row give an empty field,
  // which matches neither key and is passed over.
  while (!rest.empty()) {
    auto space = rest.find_first_of(" \t");
    auto field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    auto take = [&](std::string_view key, std::optional<std::string_view>& slot) {
      if (!field.starts_with(key)) return;
      // A second field with the same key counts as repeated even when its value is equal, so the
      // later one cannot quietly replace the first.
      repeated = repeated || slot.has_value();
      slot = field.substr(key.size());
    };
    take("version:", signed_version);
    take("platform:", signed_platform);
  }
  if (repeated || !signed_version || !signed_platform)
    return Failure{"the update signature does not name exactly one version and platform"};
  // The comparison is by exact text, not by precedence: "0.3.0+a" does not match "0.3.0".
  if (*signed_version != version)
    return Failure{"the update was signed for version " + std::string(*signed_version) + ", not " +
                   std::string(version)};
  if (*signed_platform != platform)
    return Failure{"the update was signed for platform " + std::string(*signed_platform) + ", not " +
                   std::string(platform)};
  return Done{};
}

Status verify_package(const PublicKey& key, const Signature& signature, const std::filesystem::path& package,
                      std::string_view version, std::string_view platform) {
  if (auto verified = verify_file(key, signature, package); !verified)
    return Failure{"the update was refused: " + verified.error()};
  if (auto bound = check_release_binding(signature.trusted_comment, version, platform); !bound)
    return Failure{"the update was refused: " + bound.error()};
  return Done{};
}

}  // namespace morvel::updater
