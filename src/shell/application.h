#pragma once
// The window shell: one GTK application, its windows with their web views, the page
// scheme, the command bridge and the services.
#include <functional>
#include <string>

#include "shell/Service.h"
#include "shell/app_context.h"

typedef struct _WebKitSettings WebKitSettings;

namespace morvel::shell {

// Extra eyes for tests and benchmarks; the program itself runs without.
struct Probe {
  // Every event the page emits ("plugin:event|emit").
  std::function<void(const std::string& event, const json& payload)> on_page_event;
  // Runs in the page's own world each time a page load finished.
  std::string after_load_script;
  // The page's console goes to standard output.
  bool console_to_stdout = false;
  // WebKit's stand-in camera, so that the camera's permission can be asked for here.
  bool mock_camera = false;
  // Runs after the services' setup, with what they get.
  std::function<void(Shell&)> on_setup;
  // Changes the web view's settings once the program has made them (to compare ways of drawing).
  std::function<void(WebKitSettings*)> on_settings;
  // Each step of the start as it is done (for timing the start, step by step).
  std::function<void(std::string_view step)> on_start_step;
  // Each step of saving before a quit ("saving shown", "asking", "saved", ...).
  std::function<void(std::string_view step)> on_quit_step;
};

struct ShellOptions {
  // Called once the windows exist; false fails the start.
  std::function<bool(Shell&)> setup_hook;
  Probe probe;
};

// Builds the application and runs the event loop on this (the main) thread. Returns
// the exit status: 0 after a normal quit, 101 after a fatal failure, which is written
// to standard error as one line.
int run_shell(AppContext context, ServiceList services, ShellOptions options);

// One line on standard error: the fatal failures' only trace.
void report_fatal(std::string_view message);

}  // namespace morvel::shell
