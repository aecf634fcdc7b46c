#pragma once
// The window shell: one GTK application, its windows with their web views, the page
// scheme, the command bridge and the services.
#include <string>

#include "shell/app_context.hpp"
#include "shell_api/service.hpp"

namespace morvel::shell {

// Builds the application and runs the event loop on this (the main) thread. Returns
// the exit status: 0 after a normal quit, 101 after a fatal failure, which is written
// to standard error as one line.
int run_shell(AppContext context, ServiceList services);

// One line on standard error: the fatal failures' only trace.
void report_fatal(std::string_view message);

}  // namespace morvel::shell
