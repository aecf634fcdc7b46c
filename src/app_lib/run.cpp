#include "app_lib/run.hpp"

#include <exception>
#include <optional>
#include <string>

#include "app_lib/services.hpp"
#include "embed/file_table.hpp"
#include "shell/quit_signals.hpp"

namespace morvel::app_lib {

int run() { return run_with({}); }

int run_with(RunOptions options) {
  // Before the first thread: every thread and the web view's processes hold them too.
  shell::hold_quit_signals();
  const auto step = [&options](std::string_view name) {
    if (options.probe.on_start_step) options.probe.on_start_step(name);
  };
  step("main");
  shell::ServiceList services = options.make_services();

  std::optional<shell::AppContext> context;
  std::string error = "unknown failure";
  try {
    context = options.make_context(embed::embedded_file_table());
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
  }
  if (!context) {
    shell::report_fatal("the application context failed during its creation: " + error);
    return 101;
  }

  step("context built");
  shell::ShellOptions shell_options;
  shell_options.probe = std::move(options.probe);
  return shell::run_shell(std::move(*context), std::move(services), std::move(shell_options));
}

}  // namespace morvel::app_lib
