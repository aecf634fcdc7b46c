#pragma once
// The updater's two jobs, free of the command bridge: look for a newer
// version, and download, verify and install one. Both block; callers run
// them off the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/outcome.hpp"
#include "services/updater/manifest.hpp"
#include "services/updater/update_address.hpp"
#include "services/updater/update_transfer.hpp"

namespace morvel::updater {

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 text of a minisign public key file
  AddressPolicy addressPolicy;
  std::string currentVersion;
  std::filesystem::path installedProgram;
  std::string platform;
  TransferLimits manifestLimits{
      .subject = "the update manifest", .maxBytes = 1 << 20, .totalTimeoutSeconds = 30, .stallSeconds = 30};
  TransferLimits packageLimits{.maxBytes = std::uint64_t{512} << 20};
};

struct DownloadEvent {
  enum class Kind { Started, Progress, Finished } kind = Kind::Started;
  std::optional<std::uint64_t> contentLength;  // Started
  std::uint64_t chunkLength = 0;               // Progress

  static DownloadEvent started(std::optional<std::uint64_t> length) { return {Kind::Started, length, 0}; }
  static DownloadEvent progress(std::uint64_t length) { return {Kind::Progress, std::nullopt, length}; }
  static DownloadEvent finished() { return {Kind::Finished, std::nullopt, 0}; }
};

// The message the page's channel receives for an event.
nlohmann::json channelMessage(const DownloadEvent& event);

// The record the page's check receives.
nlohmann::json updateRecord(std::uint32_t rid, const OfferedUpdate& update);

Outcome<std::optional<OfferedUpdate>> checkForUpdate(const UpdaterSettings& settings);

Status downloadAndInstall(const UpdaterSettings& settings, const OfferedUpdate& update,
                          const std::function<void(const DownloadEvent&)>& emit);

}  // namespace morvel::updater
