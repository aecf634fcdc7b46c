#pragma once
// The "fs" service: "read_file" of a file the user picked, as base64 bytes.

#include <memory>

#include "services/fs/readable_paths.hpp"
#include "shell_api/service.hpp"

namespace morvel::files {

std::unique_ptr<shell::Service> make_fs_service(ReadablePaths& readable = ReadablePaths::shared());

}  // namespace morvel::files
