#pragma once
// The "process" service: "restart" ends the event loop, then starts the
// installed program again; this process exits 0.

#include <memory>

#include "shell_api/service.hpp"

namespace morvel::process {

std::unique_ptr<shell::Service> make_process_service();

}  // namespace morvel::process
