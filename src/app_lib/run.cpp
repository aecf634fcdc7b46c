#include "app_lib/run.hpp"

#include <cstring>
#include <exception>
#include <optional>

#include <pthread.h>

#include "app_lib/services.hpp"
#include "embed/file_table.h"

namespace morvel::app_lib {
namespace {

struct ContextJob {
  ContextConstructor construct;
  embed::FileTable files;
  std::optional<shell::AppContext> context;
  std::string error;
};

void* build_context(void* job_ptr) {
  auto* job = static_cast<ContextJob*>(job_ptr);
  pthread_setname_np(pthread_self(), "generated-ctx");
  try {
    job->context = job->construct(std::move(job->files));
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "unknown failure";
  }
  return nullptr;
}

}  // namespace

int run() { return run_with({}); }

int run_with(RunOptions options) {
  // Services in registration order, then the setup hook: it does nothing.
  const auto step = [&options](std::string_view name) {
    if (options.probe.on_start_step) options.probe.on_start_step(name);
  };
  step("main");
  shell::ServiceList services = options.make_services();
  auto setup_hook = [](shell::Shell&) { return true; };

  ContextJob job{std::move(options.make_context), embed::embedded_file_table(), std::nullopt, {}};

  // The context is built on its own thread with a stack of exactly 8 MiB.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStackSize);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, &build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    shell::report_fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    return 101;
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    shell::report_fatal("the generated application context failed during its creation: " + job.error);
    return 101;
  }

  step("context built");
  shell::ShellOptions shell_options;
  shell_options.setup_hook = setup_hook;
  shell_options.probe = std::move(options.probe);
  return shell::run_shell(std::move(*job.context), std::move(services), std::move(shell_options));
}

}  // namespace morvel::app_lib
