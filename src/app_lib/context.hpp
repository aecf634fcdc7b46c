#pragma once
#include <functional>

#include "embed/file_table.hpp"
#include "shell/app_context.hpp"
#include "shell_api/service.hpp"

namespace morvel::app_lib {

// Builds the compiled-in application context around the embedded files, granting what
// `services` declare. Throws std::runtime_error when a compiled-in value does not parse.
shell::AppContext make_context(embed::FileTable files, const shell::ServiceList& services);

using ContextConstructor = std::function<shell::AppContext(embed::FileTable, const shell::ServiceList&)>;

}  // namespace morvel::app_lib
