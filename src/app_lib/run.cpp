#include "app_lib/run.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <exception>
#include <optional>
#include <string>

#include "app_lib/services.hpp"
#include "embed/file_table.hpp"

namespace morvel::app_lib {

namespace {

// Process-wide, so set once at the start, before any thread allocates: a buffer of
// 256 KiB or more (an HTTP body's, about 1 MiB) is mapped on its own and handed back
// when freed. The C library's own moving threshold would put it in a thread's arena,
// whose free top no trim gives back.
void tune_allocator() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace

int run() { return run_with({}); }

int run_with(RunOptions options) {
  const auto step = [&options](std::string_view name) {
    if (options.probe.on_start_step) options.probe.on_start_step(name);
  };
  step("main");
  tune_allocator();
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
