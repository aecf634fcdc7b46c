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
  AddressPolicy address_policy;
  std::string current_version;
  std::filesystem::path installed_program;
  std::string platform;
  TransferLimits manifest_limits{
      .subject = "the update manifest", .max_bytes = 1 << 20, .total_timeout_seconds = 30, .stall_seconds = 30};
  TransferLimits package_limits{.max_bytes = std::uint64_t{512} << 20};
};

struct DownloadEvent {
  enum class Kind { Started, Progress, Finished } kind = Kind::Started;
  std::optional<std::uint64_t> content_length;  // Started
  std::uint64_t chunk_length = 0;               // Progress

  static DownloadEvent started(std::optional<std::uint64_t> length) { return {Kind::Started, length, 0}; }
  static DownloadEvent progress(std::uint64_t length) { return {Kind::Progress, std::nullopt, length}; }
  static DownloadEvent finished() { return {Kind::Finished, std::nullopt, 0}; }
};

// The message the page's channel receives for an event.
nlohmann::json channel_message(const DownloadEvent& event);

// The record the page's check receives.
nlohmann::json update_record(std::uint32_t rid, const OfferedUpdate& update);

Outcome<std::optional<OfferedUpdate>> check_for_update(const UpdaterSettings& settings);

Status download_and_install(const UpdaterSettings& settings, const OfferedUpdate& update,
                            const std::function<void(const DownloadEvent&)>& emit);

}  // namespace morvel::updater
