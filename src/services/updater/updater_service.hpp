#pragma once
// The "updater" service: "plugin:updater|check" and
// "plugin:updater|download_and_install" for the page. Its endpoints and
// public key come from the shell's configuration for "updater", which holds
// the build's MORVEL_UPDATER_ENDPOINT and MORVEL_UPDATER_PUBKEY.

#include <filesystem>
#include <memory>
#include <string>

#include "shell_api/service.hpp"
#include "services/updater/update_address.hpp"

namespace morvel::updater {

struct UpdaterServiceOptions {
  std::string currentVersion;
  std::filesystem::path installedProgram;  // empty: the running program's file
  AddressPolicy addressPolicy;
};

// This build's version and address policy.
UpdaterServiceOptions builtInOptions();

std::unique_ptr<shell::Service> make_updater_service(UpdaterServiceOptions options = builtInOptions());

}  // namespace morvel::updater
