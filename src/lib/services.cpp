#include "lib/services.h"

#include "services/deeplink/deeplink_service.hpp"
#include "services/process/process_service.hpp"
#include "services/updater/updater_service.hpp"

namespace morvel::app_lib {

// Each line is one service, in registration order. A placeholder provides no command,
// so every call of it fails as not found; replace it with the real service's factory.
shell::ServiceList make_services() {
  shell::ServiceList services;
  services.push_back(shell::make_placeholder_service("http"));
  services.push_back(deeplink::make_deeplink_service());
  services.push_back(process::make_process_service());
  services.push_back(shell::make_placeholder_service("dialog"));
  services.push_back(shell::make_placeholder_service("fs"));
  services.push_back(updater::make_updater_service());
  return services;
}

}  // namespace morvel::app_lib
