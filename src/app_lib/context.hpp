#pragma once
#include <functional>

#include "embed/file_table.hpp"
#include "shell/app_context.hpp"

namespace morvel::app_lib {

// Builds the compiled-in application context around the embedded files. Throws
// std::runtime_error when a compiled-in value does not parse.
shell::AppContext make_context(embed::FileTable files);

using ContextConstructor = std::function<shell::AppContext(embed::FileTable)>;

}  // namespace morvel::app_lib
