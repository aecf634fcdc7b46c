#include "app_lib/services.hpp"

#include "services/dbfile/dbfile_service.hpp"
#include "services/deeplink/deeplink_service.hpp"
#include "services/dialog/dialog_service.hpp"
#include "services/fs/fs_service.hpp"
#include "services/http/http_service.hpp"
#include "services/process/process_service.hpp"
#include "services/updater/updater_service.hpp"

namespace morvel::app_lib {

// The program's one list of services: each line is one, set up in this order. A new
// service is added here (and its library to morvel_app in CMakeLists.txt).
shell::ServiceList make_services() {
  shell::ServiceList services;
  services.push_back(http::make_http_service());
  services.push_back(deeplink::make_deeplink_service());
  services.push_back(process::make_process_service());
  services.push_back(dialog::make_dialog_service());
  services.push_back(files::make_fs_service());
  services.push_back(updater::make_updater_service());
  // No page command: serves the database worker's file on the page scheme.
  services.push_back(dbfile::make_dbfile_service());
  return services;
}

}  // namespace morvel::app_lib
