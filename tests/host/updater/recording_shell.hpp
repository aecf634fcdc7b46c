#pragma once
// The shell as a service sees it, for driving the updater without a window:
// a fixed configuration, channel messages kept in order, and calls that wait
// for their one answer.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/Service.h"

namespace morvel::updater::testing {

class RecordingShell final : public shell::Shell {
 public:
  explicit RecordingShell(shell::json updaterConfig) : config_(std::move(updaterConfig)) {}

  void emit(std::string, shell::json) override {}
  void send(const shell::Channel& channel, shell::json message) override;
  void post(std::function<void()> fn) override { fn(); }
  void add_route(std::string, shell::RouteHandler) override {}
  shell::json service_config(std::string_view name) const override {
    return name == "updater" ? config_ : shell::json();
  }
  std::string data_dir() const override { return "/nonexistent"; }
  std::vector<std::string> arguments() const override { return {"morvel"}; }
  GtkWindow* window(std::string_view) const override { return nullptr; }
  GtkApplication* application() const override { return nullptr; }
  void quit() override {}
  void after_loop(std::function<void()>) override {}

  std::vector<std::pair<shell::Channel, shell::json>> sent();

 private:
  shell::json config_;
  std::mutex mutex_;
  std::vector<std::pair<shell::Channel, shell::json>> sent_;
};

struct CommandAnswer {
  bool answered = false;  // false when no answer came within a minute
  bool resolved = false;
  shell::json value;
  std::string rejection;
};

// Calls "plugin:updater|<command>" as the shell does and waits for the answer.
CommandAnswer call(shell::Service& service, const std::string& command, shell::json payload);

}  // namespace morvel::updater::testing
