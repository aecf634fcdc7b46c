#pragma once
// Starting the program again: the installed executable by its path (an update
// replaces the file, not the running image), with the arguments it was started
// with except deep links, so an opened link is not acted on twice.

#include <optional>
#include <string>
#include <vector>

namespace morvel::process {

// The executable's path as installed; the kernel marks a replaced image
// " (deleted)", which is dropped so the path names the file there now.
std::string installed_executable();

// argv[0] and every argument that is not a link of the schemes, in order.
std::vector<std::string> restart_arguments(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& schemes);

// Starts `executable` with `arguments` in its own session, so it outlives us;
// the error text when it cannot start.
std::optional<std::string> start_detached(const std::string& executable, const std::vector<std::string>& arguments);

}  // namespace morvel::process
