#pragma once
#include "shell/outcome.hpp"

namespace morvel::updater {
using shell::Done;
using shell::Failure;
using shell::Outcome;
using shell::Status;
}  // namespace morvel::updater
