#pragma once
// A package's trusted comment names the version and platform it was signed
// for ("version:0.3.0 platform:linux-x86_64", other fields allowed), so an
// older signed package cannot be served again as a newer one.

#include <filesystem>
#include <string_view>

#include "base/outcome.hpp"
#include "services/updater/minisign.hpp"

namespace morvel::updater {

// The platform name that keys this build's package in the manifest.
std::string_view current_platform();

Status check_release_binding(std::string_view trusted_comment, std::string_view version, std::string_view platform);

// The whole check of a downloaded package: signed by `key`, comment intact,
// and signed for this version and platform.
Status verify_package(const PublicKey& key, const Signature& signature, const std::filesystem::path& package,
                      std::string_view version, std::string_view platform);

}  // namespace morvel::updater
