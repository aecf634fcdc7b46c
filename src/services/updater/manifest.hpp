#pragma once
// The update manifest served from the configured endpoint:
//
//   { "version": "0.3.0", "notes": "...", "date": "2025-05-01T12:00:00Z",
//     "platforms": { "linux-x86_64": { "url": "https://...",
//                                      "signature": "<minisign signature file text>" } } }
//
// `notes` and `date` may be left out; the package at `url` is the program file itself.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/outcome.hpp"
#include "base/version.hpp"
#include "services/updater/minisign.hpp"

namespace morvel::updater {

struct PlatformPackage {
  std::string url;
  std::string signature;  // signature file text, parsed when offered
};

struct Manifest {
  std::string version;
  Version semver;
  std::optional<std::string> notes;
  std::optional<std::string> date;
  std::map<std::string, PlatformPackage> platforms;
  nlohmann::json raw;
};

Outcome<Manifest> parse_manifest(std::string_view json_text);

// What `check` answers when the manifest offers something newer.
struct OfferedUpdate {
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string platform;
  std::string url;
  Signature signature;
  nlohmann::json raw_json;
};

// Nothing unless the manifest's version is greater than `currentVersion`.
Outcome<std::optional<OfferedUpdate>> offered_update(const Manifest& manifest, std::string_view current_version,
                                                     std::string_view platform);

}  // namespace morvel::updater
