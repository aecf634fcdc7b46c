#pragma once
#include "shell/outcome.hpp"

namespace morvel::http {
using shell::Failure;
using shell::Outcome;
}  // namespace morvel::http
