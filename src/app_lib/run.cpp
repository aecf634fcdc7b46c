#include "app_lib/run.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <exception>
#include <optional>
#include <string>

#include "app_lib/services.hpp"
#include "embed/file_table.hpp"
#include "shell/quit_signals.hpp"
#include "shell/test_hooks.hpp"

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
  // Before the first thread: every thread and the web view's processes hold them too.
  shell::hold_quit_signals();
  shell::test_hooks::start_step("main");
  tune_allocator();
  shell::ServiceList services = options.make_services();

  std::optional<shell::AppContext> context;
  std::string error = "unknown failure";
  try {
    context = options.make_context(embed::embedded_file_table(), services);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
  }
  if (!context) {
    shell::report_fatal("the application context failed during its creation: " + error);
    return 101;
  }

  shell::test_hooks::start_step("context built");
  return shell::run_shell(std::move(*context), std::move(services));
}

}  // namespace morvel::app_lib
