#pragma once
#include "shell/app_context.hpp"
#include "shell_api/service.hpp"

namespace morvel::app_lib {

// The resolved command grants, for the window "main": the shell's own commands and every
// command the services declare, which are those the page calls.
shell::GrantTable make_grants(const shell::ServiceList& services);

}  // namespace morvel::app_lib
