#pragma once
#include "shell_api/service.hpp"

namespace morvel::app_lib {

// The seven native services in registration order: HTTP client, deep links, process
// control, file dialogs, file reading, updater, and the database file store.
shell::ServiceList make_services();

}  // namespace morvel::app_lib
