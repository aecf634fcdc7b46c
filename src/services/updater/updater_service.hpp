#pragma once
// The "updater" service: "plugin:updater|check" and
// "plugin:updater|download_and_install" for the page. Its endpoints and
// public key come from the shell's configuration for "updater".

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/Service.h"
#include "update_address.hpp"

namespace morvel::updater {

struct UpdaterServiceOptions {
  std::string currentVersion;
  // The build's manifest address and release key; the shell's "updater"
  // configuration, when it has them, takes their place.
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::filesystem::path installedProgram;  // empty: the running program's file
  AddressPolicy addressPolicy;
};

// This build's version and address policy.
UpdaterServiceOptions builtInOptions();

std::unique_ptr<shell::Service> make_updater_service(UpdaterServiceOptions options = builtInOptions());

}  // namespace morvel::updater
