#pragma once
#include "shell/Service.h"

namespace morvel::app_lib {

// The six native services in registration order: HTTP client, deep links, process
// control, file dialogs, file reading, updater.
shell::ServiceList make_services();

}  // namespace morvel::app_lib
