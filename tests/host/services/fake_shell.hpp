#pragma once
// A stand-in for the shell that services see: it records events, channel
// messages and routes, runs posted work when asked, and answers calls into
// futures, so a service can be driven without a window.

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "shell/Service.h"
#include "shell/reply_state.h"

namespace morvel::testing {

using shell::json;

struct Answer {
  bool ok = false;
  json value;           // when ok
  std::string message;  // when refused
};

class FakeShell : public shell::Shell {
 public:
  std::vector<std::pair<std::string, json>> events;
  std::vector<std::string> args{"/opt/morvel/bin/morvel"};
  std::string dataDir = "/tmp";
  json config;
  std::map<std::string, shell::RouteHandler> routes;
  bool quitCalled = false;
  std::vector<std::function<void()>> afterLoop;

  void emit(std::string event, json payload) override {
    std::lock_guard lock(mutex_);
    events.emplace_back(std::move(event), std::move(payload));
  }
  void send(const shell::Channel&, json) override {}
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  void add_route(std::string prefix, shell::RouteHandler handler) override { routes[prefix] = std::move(handler); }
  json service_config(std::string_view) const override { return config; }
  std::string data_dir() const override { return dataDir; }
  std::vector<std::string> arguments() const override { return args; }
  GtkWindow* window(std::string_view) const override { return nullptr; }
  GtkApplication* application() const override { return nullptr; }
  void quit() override { quitCalled = true; }
  void after_loop(std::function<void()> fn) override { afterLoop.push_back(std::move(fn)); }
  std::vector<DropListener> dropListeners;
  void on_files_dropped(DropListener fn) override { dropListeners.push_back(std::move(fn)); }
  // What the window does when the user drops files on a page.
  void drop(std::string_view window, const std::vector<std::string>& paths, double x = 0, double y = 0) {
    for (auto& listener : dropListeners) listener(window, morvel::shell::FileDrop{paths, x, y});
  }

  // Runs posted work, as the main loop would, until `done` holds or time runs out.
  template <class Done>
  bool pump(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex_);
        if (!posted_.empty()) {
          fn = std::move(posted_.front());
          posted_.pop_front();
        }
      }
      if (fn)
        fn();
      else if (std::chrono::steady_clock::now() > deadline)
        return false;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Calls a service command as the page in window "main" would and waits for the answer.
  Answer call(shell::Service& service, std::string command, json payload, shell::Scope scope = {}) {
    auto answer = std::make_shared<std::optional<Answer>>();
    auto mutex = std::make_shared<std::mutex>();
    auto state = std::make_shared<shell::Reply::State>(
        "plugin:" + std::string(service.name()) + "|" + command, [answer, mutex](shell::Outcome outcome) {
          std::lock_guard lock(*mutex);
          if (auto* v = std::get_if<json>(&outcome))
            *answer = Answer{true, *v, {}};
          else
            *answer = Answer{false, nullptr, std::get<shell::Rejection>(outcome).message};
        });
    service.handle(shell::Call{std::move(command), std::move(payload), "main", std::move(scope)},
                   shell::Reply(std::move(state)));
    bool answered = pump([&] {
      std::lock_guard lock(*mutex);
      return answer->has_value();
    });
    if (!answered) return Answer{false, nullptr, "no answer within the time limit"};
    return **answer;
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace morvel::testing
