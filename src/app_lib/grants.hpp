#pragma once
#include "shell/app_context.hpp"

namespace morvel::app_lib {

// The resolved command grants: every command the page may call, for the window "main".
shell::GrantTable make_grants();

}  // namespace morvel::app_lib
