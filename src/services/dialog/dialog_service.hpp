#pragma once
// The "dialog" service: the open-file panel, and files dropped on the page. Every
// picked file, and every dropped file the page's drop zone takes ("take_drop"),
// becomes readable by the file service for the rest of the run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/dialog/open_options.hpp"
#include "services/fs/readable_paths.hpp"
#include "shell_api/service.hpp"

namespace morvel::dialog {

// Shows a panel and answers once, on the main thread: the chosen paths, or
// nothing when the user cancelled.
using Panel = std::function<void(shell::Shell& shell, const OpenOptions& options,
                                 std::function<void(std::optional<std::vector<std::string>>)> done)>;

// The GTK open-file panel, modal to the window "main".
Panel gtk_panel();

std::unique_ptr<shell::Service> make_dialog_service(Panel panel = gtk_panel(),
                                                    files::ReadablePaths& readable = files::ReadablePaths::shared());

}  // namespace morvel::dialog
