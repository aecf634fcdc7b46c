#include "build_settings.hpp"
#include "updater_service.hpp"

namespace morvel::updater {

UpdaterServiceOptions builtInOptions() {
  UpdaterServiceOptions options;
  options.currentVersion = MORVEL_VERSION;
  if (std::string endpoint = MORVEL_UPDATER_ENDPOINT; !endpoint.empty()) options.endpoints.push_back(endpoint);
  options.pubkey = MORVEL_UPDATER_PUBKEY;
  options.addressPolicy.allowLoopbackHttp = MORVEL_UPDATER_ALLOW_LOOPBACK_HTTP;
  return options;
}

}  // namespace morvel::updater
