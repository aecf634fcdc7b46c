/*
 * Answers the "restart" command by queuing a fresh start for after the event loop and then asking
 * that loop to quit. setup must run before handle, which uses the shell pointer, path and
 * arguments captured there. When the program cannot be executed, the request is rejected and the
 * loop keeps running.
 */
#include "services/process/process_service.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "services/deeplink/links.hpp"
#include "services/process/restart.hpp"

namespace morvel::process {
namespace {

class ProcessService final : public shell::Service {
 public:
  std::string_view name() const override { return "process"; }
  std::vector<std::string_view> commands() const override { return {"restart"}; }

  void setup(shell::Shell& shell) override {
    shell_ = &shell;
    // Taken now: after an update the running image's path no longer names the program.
    executable_ = installed_executable();
    arguments_ = restart_arguments(shell.arguments(), deeplink::schemes_from_config(shell.service_config("deep-link")));
  }

  void handle(shell::Call, shell::Reply reply) override {
    // A repeated request while the loop is ending still succeeds, but queues no second start.
    if (restarting_) return reply.resolve(nullptr);
    if (executable_.empty() || access(executable_.c_str(), X_OK) != 0)
      return reply.reject("cannot restart: the program " + executable_ + " cannot be run: " + std::strerror(errno));
    restarting_ = true;
    reply.resolve(nullptr);
    // The callback holds its own copies, so it does not rely on this object's lifetime.
    shell_->after_loop([executable = executable_, arguments = arguments_] {
      if (auto error = start_detached(executable, arguments)) std::fprintf(stderr, "restart: %s\n", error->c_str());
    });
    shell_->quit();
  }

 private:
  shell::Shell* shell_ = nullptr;
  std::string executable_;
  std::vector<std::string> arguments_;
  bool restarting_ = false;
};

}  // namespace

std::unique_ptr<shell::Service> make_process_service() { return std::make_unique<ProcessService>(); }

}  // namespace morvel::process
