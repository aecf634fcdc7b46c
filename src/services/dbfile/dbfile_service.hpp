#pragma once
// Serves the database worker's files on the page scheme (db_route.hpp), kept in
// the program's data directory; the service itself offers the page no command.

#include <memory>

#include "shell_api/service.hpp"

namespace morvel::dbfile {

std::unique_ptr<shell::Service> make_dbfile_service();

}  // namespace morvel::dbfile
