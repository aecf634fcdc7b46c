#pragma once
// Runs a step as a user who may not write to a folder. The tests run as root
// in CI, where permission bits stop nothing, so the step runs in a child
// process that has dropped to the "nobody" user.

#include <filesystem>
#include <functional>
#include <string>

namespace morvel::updater::testing {

// `folder` is made read-only to the step; the step's returned text comes back.
std::string run_without_write_access(const std::filesystem::path& folder, const std::function<std::string()>& step);

}  // namespace morvel::updater::testing
