// The program with eyes for tests and benchmarks: prints every event the page emits as
// "event <name> <json>" on standard output, and the steps of its start and of saving
// before a quit as "start <epoch ms> <step>" and "quit <epoch ms> <step>".
//   morvel-probe [--script <file>] [--console] [--mock-camera] [--listen-echo] [--fail-context]
//                [--fail-service-setup] [--acceleration-policy on-demand|always|never]
//                [--start-script <file>] [--page-dir <folder>]
// --script runs the file in the page's own world after every page load; --mock-camera gives
// the web view WebKit's stand-in camera; --fail-context
// makes the context constructor fail, --fail-service-setup a service's setup;
// --listen-echo adds a service that answers subscriptions to "probe://heard-listen";
// --acceleration-policy sets WebKit's hardware-acceleration policy over the program's choice;
// --start-script adds the file to the scripts that run in the page before its own;
// --page-dir serves the page built into the folder in place of the one built in.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <webkit2/webkit2.h>

#include "app_lib/run.hpp"
#include "embed/generator.hpp"

namespace {

class FailingService final : public morvel::shell::Service {
 public:
  std::string_view name() const override { return "http"; }
  bool provides(std::string_view) const override { return false; }
  void setup(morvel::shell::Shell&) override { throw std::runtime_error("no network stack"); }
  void handle(morvel::shell::Call, morvel::shell::Reply reply) override { reply.reject("unreachable"); }
};

// Answers every subscription with an event, as services that hold events back do.
class ListenEcho final : public morvel::shell::Service {
 public:
  std::string_view name() const override { return "probe"; }
  bool provides(std::string_view) const override { return false; }
  void setup(morvel::shell::Shell& shell) override { shell_ = &shell; }
  void handle(morvel::shell::Call, morvel::shell::Reply reply) override { reply.reject("unreachable"); }
  void on_listen(std::string_view event, std::string_view window) override {
    if (event == "probe://heard-listen")
      shell_->emit(std::string(event), {{"event", std::string(event)}, {"window", std::string(window)}});
  }

 private:
  morvel::shell::Shell* shell_ = nullptr;
};

// A test page's files packed at start as the build packs them (faster, less tightly), so a
// test page needs no build of the program of its own. The table points into `packed`.
morvel::embed::FileTable folder_file_table(const std::string& folder) {
  static morvel::embed::PackedTable packed;
  packed = morvel::embed::pack(morvel::embed::read_tree(folder), 1);
  std::vector<morvel::embed::FileEntry> entries;
  for (const auto& entry : packed.entries) {
    const std::string& body = packed.bodies[entry.body];
    entries.push_back({entry.path, {reinterpret_cast<const unsigned char*>(body.data()), body.size()}});
  }
  return morvel::embed::FileTable(std::move(entries));
}

}  // namespace

int main(int argc, char** argv) {
  morvel::app_lib::RunOptions options;
  std::string page_folder;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::ostringstream text;
      text << in.rdbuf();
      options.probe.after_load_script = text.str();
    } else if (!std::strcmp(argv[i], "--acceleration-policy") && i + 1 < argc) {
      const std::string policy = argv[++i];
      const auto value = policy == "on-demand" ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND
                         : policy == "always"  ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                         : policy == "never"   ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                               : static_cast<WebKitHardwareAccelerationPolicy>(-1);
      if (value == static_cast<WebKitHardwareAccelerationPolicy>(-1)) {
        std::cerr << "morvel-probe: unknown acceleration policy " << policy << "\n";
        return 2;
      }
      options.probe.on_settings = [value](WebKitSettings* settings) {
        webkit_settings_set_hardware_acceleration_policy(settings, value);
      };
    } else if (!std::strcmp(argv[i], "--start-script") && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::ostringstream text;
      text << in.rdbuf();
      options.make_context = [script = text.str()](morvel::embed::FileTable files) {
        morvel::shell::AppContext context = morvel::app_lib::make_context(std::move(files));
        context.injected_scripts.push_back(script);
        return context;
      };
    } else if (!std::strcmp(argv[i], "--page-dir") && i + 1 < argc) {
      page_folder = argv[++i];
    } else if (!std::strcmp(argv[i], "--console")) {
      options.probe.console_to_stdout = true;
    } else if (!std::strcmp(argv[i], "--mock-camera")) {
      options.probe.mock_camera = true;
    } else if (!std::strcmp(argv[i], "--fail-context")) {
      options.make_context = [](morvel::embed::FileTable) -> morvel::shell::AppContext {
        throw std::runtime_error("version text does not parse");
      };
    } else if (!std::strcmp(argv[i], "--listen-echo")) {
      options.make_services = [] {
        auto services = morvel::app_lib::make_services();
        services.push_back(std::make_unique<ListenEcho>());
        return services;
      };
    } else if (!std::strcmp(argv[i], "--fail-service-setup")) {
      options.make_services = [] {
        morvel::shell::ServiceList services;
        services.push_back(std::make_unique<FailingService>());
        return services;
      };
    } else if (!std::strncmp(argv[i], "morvel:", 7)) {
      // Links are read by the deep-link service from the command line itself.
    } else {
      std::cerr << "morvel-probe: unknown argument " << argv[i] << "\n";
      return 2;
    }
  }
  if (!page_folder.empty()) {
    options.make_context = [make = std::move(options.make_context), page_folder](morvel::embed::FileTable) {
      return make(folder_file_table(page_folder));
    };
  }
  // A route that echoes the request, answered from another thread, the way services
  // answer; it also emits an event from that thread. And one that never answers: a
  // request to it stays under way until its requester or the network process goes.
  options.probe.on_setup = [](morvel::shell::Shell& shell) {
    shell.add_route("/probe/never/", [](morvel::shell::SchemeRequest, morvel::shell::Respond) {});
    shell.add_route("/probe/echo/", [&shell](morvel::shell::SchemeRequest request, morvel::shell::Respond respond) {
      std::thread([&shell, request = std::move(request), respond = std::move(respond)]() mutable {
        morvel::shell::json headers = morvel::shell::json::object();
        for (const auto& [name, value] : request.headers) headers[name] = value;
        morvel::shell::json echo = {{"method", request.method},
                                    {"path", request.path},
                                    {"query", request.query},
                                    {"headers", headers},
                                    {"body", request.take_body(std::size_t{64} << 20).value_or("")},
                                    {"window", request.window}};
        shell.emit("probe://route-called", request.path);
        respond({201, {{"Content-Type", "application/json"}, {"X-Probe", "yes"}}, echo.dump()});
      }).detach();
    });
  };
  options.probe.on_page_event = [](const std::string& event, const morvel::shell::json& payload) {
    std::printf("event %s %s\n", event.c_str(), payload.dump().c_str());
    std::fflush(stdout);
  };
  // Each step of the start, as "start <epoch ms> <step>", for the start-up benchmarks.
  options.probe.on_start_step = [](std::string_view step) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::printf("start %lld %.*s\n", static_cast<long long>(now.count()), static_cast<int>(step.size()), step.data());
    std::fflush(stdout);
  };
  // Each step of saving before a quit, as "quit <epoch ms> <step>".
  options.probe.on_quit_step = [](std::string_view step) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    std::printf("quit %lld %.*s\n", static_cast<long long>(now.count()), static_cast<int>(step.size()), step.data());
    std::fflush(stdout);
  };
  return morvel::app_lib::run_with(std::move(options));
}
