#pragma once
#include "app_lib/context.hpp"
#include "app_lib/services.hpp"
#include "shell/application.hpp"

namespace morvel::app_lib {

struct RunOptions {
  ContextConstructor make_context = &app_lib::make_context;
  std::function<shell::ServiceList()> make_services = &app_lib::make_services;
};

// The program's start-up: services in order, the context, then the window and the
// event loop. Returns the process's exit status (0, or 101 after a fatal failure
// reported as one line on standard error).
int run();
int run_with(RunOptions options);

}  // namespace morvel::app_lib
