#pragma once
#include "shell/outcome.h"

namespace morvel::http {
using shell::Failure;
using shell::Outcome;
}  // namespace morvel::http
