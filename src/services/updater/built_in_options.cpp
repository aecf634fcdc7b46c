/*
 * Builds the updater's options from build-time constants for the version and the loopback HTTP
 * permission.
 */
#include "services/updater/build_settings.hpp"
#include "services/updater/updater_service.hpp"

namespace morvel::updater {

UpdaterServiceOptions built_in_options() {
  UpdaterServiceOptions options;
  options.current_version = MORVEL_VERSION;
  options.address_policy.allow_loopback_http = MORVEL_UPDATER_ALLOW_LOOPBACK_HTTP;
  return options;
}

}  // namespace morvel::updater
