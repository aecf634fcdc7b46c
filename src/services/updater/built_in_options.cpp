#include "services/updater/build_settings.hpp"
#include "services/updater/updater_service.hpp"

namespace morvel::updater {

UpdaterServiceOptions builtInOptions() {
  UpdaterServiceOptions options;
  options.currentVersion = MORVEL_VERSION;
  options.addressPolicy.allowLoopbackHttp = MORVEL_UPDATER_ALLOW_LOOPBACK_HTTP;
  return options;
}

}  // namespace morvel::updater
