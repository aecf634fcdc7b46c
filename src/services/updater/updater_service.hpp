#pragma once
// The "updater" service: "plugin:updater|check" and
// "plugin:updater|download_and_install" for the page. Its endpoints and
// public key come from the shell's configuration for "updater", which holds
// the build's MORVEL_UPDATER_ENDPOINT and MORVEL_UPDATER_PUBKEY.

#include <filesystem>
#include <memory>
#include <string>

#include "services/updater/update_address.hpp"
#include "shell_api/service.hpp"

namespace morvel::updater {

struct UpdaterServiceOptions {
  std::string current_version;
  std::filesystem::path installed_program;  // empty: the running program's file
  AddressPolicy address_policy;
};

// This build's version and address policy.
UpdaterServiceOptions built_in_options();

std::unique_ptr<shell::Service> make_updater_service(UpdaterServiceOptions options = built_in_options());

}  // namespace morvel::updater
