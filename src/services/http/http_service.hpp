#pragma once
// The "http" service: the page's five HTTP commands over Client.

#include <memory>

#include "services/http/types.hpp"
#include "shell_api/service.hpp"

namespace morvel::http {

std::unique_ptr<shell::Service> make_http_service(Limits limits = {});

}  // namespace morvel::http
