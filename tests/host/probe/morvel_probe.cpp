// The program with eyes for tests and benchmarks, built with test hooks of its own in
// place of the program's (src/shell/test_hooks.hpp): the page may emit events
// ("plugin:event|emit", granted here only), each printed as "event <name> <json>" on
// standard output; the page's start is printed as the event "morvel://page-started";
// the steps of its start and of saving before a quit as "start <epoch ms> <step>" and
// "quit <epoch ms> <step>".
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
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <webkit2/webkit2.h>

#include "app_lib/run.hpp"
#include "embed/generator.hpp"
#include "shell/test_hooks.hpp"

namespace {

// What the command line asked of the hooks.
struct ProbeSettings {
  std::string after_load_script;
  bool console_to_stdout = false;
  bool mock_camera = false;
  std::optional<WebKitHardwareAccelerationPolicy> acceleration;
};
ProbeSettings& probe_settings() {
  static ProbeSettings settings;
  return settings;
}

void print_step(const char* kind, std::string_view step) {
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::printf("%s %lld %.*s\n", kind, static_cast<long long>(now.count()), static_cast<int>(step.size()), step.data());
  std::fflush(stdout);
}

void print_event(const std::string& event, const morvel::shell::json& payload) {
  std::printf("event %s %s\n", event.c_str(), payload.dump().c_str());
  std::fflush(stdout);
}

// Once a page finished loading, the test's script runs in the page's own world.
void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
  const auto& script = probe_settings().after_load_script;
  if (event == WEBKIT_LOAD_FINISHED && !script.empty())
    webkit_web_view_evaluate_javascript(web_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Added to the program's page scripts: once the page has loaded, it reports how it started
// as it noted it (web/shellStart.ts), so a bridge that came late can still say so.
constexpr const char* kReportStart = R"(window.addEventListener("load", () => {
  if (window.__morvelStart) __MORVEL__.invoke("plugin:event|emit", { event: "morvel://page-started", payload: window.__morvelStart }).catch(() => {});
});)";

morvel::shell::AppContext with_start_report(morvel::shell::AppContext context) {
  context.injected_scripts.push_back(kReportStart);
  return context;
}

// The page's "plugin:event|emit" and "emit_to", which the program neither serves nor
// grants: printed, and delivered to the page's own subscriptions. Also serves two routes:
// one that echoes the request, answered from another thread, the way services answer (it
// also emits an event from that thread); and one that never answers, so a request to it
// stays under way until its requester or the network process goes.
class PageEvents final : public morvel::shell::Service {
 public:
  std::string_view name() const override { return "event"; }
  std::vector<std::string_view> commands() const override { return {"emit", "emit_to"}; }
  void setup(morvel::shell::Shell& shell) override {
    shell_ = &shell;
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
  }
  void handle(morvel::shell::Call call, morvel::shell::Reply reply) override {
    const auto& p = call.payload;
    if (!p.is_object() || !p.value("event", morvel::shell::json()).is_string())
      return reply.reject("invalid event name");
    const std::string event = p["event"].get<std::string>();
    const auto payload = p.value("payload", morvel::shell::json());
    print_event(event, payload);
    shell_->emit(event, payload);
    reply.resolve(nullptr);
  }

 private:
  morvel::shell::Shell* shell_ = nullptr;
};

morvel::shell::ServiceList with_page_events(morvel::shell::ServiceList services) {
  services.push_back(std::make_unique<PageEvents>());
  return services;
}

class FailingService final : public morvel::shell::Service {
 public:
  std::string_view name() const override { return "http"; }
  std::vector<std::string_view> commands() const override { return {}; }
  void setup(morvel::shell::Shell&) override { throw std::runtime_error("no network stack"); }
  void handle(morvel::shell::Call, morvel::shell::Reply reply) override { reply.reject("unreachable"); }
};

// Answers every subscription with an event, as services that hold events back do.
class ListenEcho final : public morvel::shell::Service {
 public:
  std::string_view name() const override { return "probe"; }
  std::vector<std::string_view> commands() const override { return {}; }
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

// The probe's test hooks, in place of the program's.
namespace morvel::shell::test_hooks {

void start_step(std::string_view step) { print_step("start", step); }
void quit_step(std::string_view step) { print_step("quit", step); }

void settings_made(WebKitSettings* settings) {
  const ProbeSettings& probe = probe_settings();
  if (probe.mock_camera) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(features, i);
      if (std::string_view(webkit_feature_get_identifier(feature)) == "MockCaptureDevices")
        webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
  }
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, probe.console_to_stdout);
  if (probe.acceleration) webkit_settings_set_hardware_acceleration_policy(settings, *probe.acceleration);
}

void web_view_made(WebKitWebView* web_view) {
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace morvel::shell::test_hooks

int main(int argc, char** argv) {
  morvel::app_lib::RunOptions options;
  options.make_services = [] { return with_page_events(morvel::app_lib::make_services()); };
  options.make_context = [](morvel::embed::FileTable files, const morvel::shell::ServiceList& services) {
    return with_start_report(morvel::app_lib::make_context(std::move(files), services));
  };
  std::string page_folder;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::ostringstream text;
      text << in.rdbuf();
      probe_settings().after_load_script = text.str();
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
      probe_settings().acceleration = value;
    } else if (!std::strcmp(argv[i], "--start-script") && i + 1 < argc) {
      std::ifstream in(argv[++i]);
      std::ostringstream text;
      text << in.rdbuf();
      options.make_context = [script = text.str()](morvel::embed::FileTable files,
                                                   const morvel::shell::ServiceList& services) {
        morvel::shell::AppContext context =
            with_start_report(morvel::app_lib::make_context(std::move(files), services));
        context.injected_scripts.push_back(script);
        return context;
      };
    } else if (!std::strcmp(argv[i], "--page-dir") && i + 1 < argc) {
      page_folder = argv[++i];
    } else if (!std::strcmp(argv[i], "--console")) {
      probe_settings().console_to_stdout = true;
    } else if (!std::strcmp(argv[i], "--mock-camera")) {
      probe_settings().mock_camera = true;
    } else if (!std::strcmp(argv[i], "--fail-context")) {
      options.make_context = [](morvel::embed::FileTable,
                                const morvel::shell::ServiceList&) -> morvel::shell::AppContext {
        throw std::runtime_error("version text does not parse");
      };
    } else if (!std::strcmp(argv[i], "--listen-echo")) {
      options.make_services = [] {
        auto services = with_page_events(morvel::app_lib::make_services());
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
    options.make_context = [make = std::move(options.make_context), page_folder](
                               morvel::embed::FileTable, const morvel::shell::ServiceList& services) {
      return make(folder_file_table(page_folder), services);
    };
  }
  return morvel::app_lib::run_with(std::move(options));
}
