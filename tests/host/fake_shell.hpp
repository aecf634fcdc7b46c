#pragma once
// A stand-in for the shell that services see: it records events, channel
// messages and routes, runs posted work when asked, and waits for calls' answers,
// so a service can be driven without a window.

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

#include "shell_api/reply_state.hpp"
#include "shell_api/service.hpp"

namespace morvel::testing {

using shell::json;

struct Answer {
  bool ok = false;
  json value;            // when ok
  std::string message;   // when refused
  bool answered = true;  // false when no answer came in time
};

class FakeShell : public shell::Shell {
 public:
  std::vector<std::pair<std::string, json>> events;
  std::vector<std::string> args{"/opt/morvel/bin/morvel"};
  std::string data_folder = "/tmp";
  json config;
  std::map<std::string, shell::RouteHandler> routes;
  bool quit_called = false;
  std::vector<std::function<void()>> after_loop_calls;

  void emit(std::string event, json payload) override {
    std::lock_guard lock(mutex_);
    events.emplace_back(std::move(event), std::move(payload));
  }
  void send(const shell::Channel& channel, json message) override {
    std::lock_guard lock(mutex_);
    sent_.emplace_back(channel, std::move(message));
  }
  // The channel messages so far, in the order they were sent.
  std::vector<std::pair<shell::Channel, json>> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(fn));
  }
  void add_route(std::string prefix, shell::RouteHandler handler) override { routes[prefix] = std::move(handler); }
  json service_config(std::string_view) const override { return config; }
  std::string data_dir() const override { return data_folder; }
  std::vector<std::string> arguments() const override { return args; }
  GtkWindow* window(std::string_view) const override { return nullptr; }
  GtkApplication* application() const override { return nullptr; }
  void quit() override { quit_called = true; }
  void after_loop(std::function<void()> fn) override { after_loop_calls.push_back(std::move(fn)); }
  std::vector<DropListener> drop_listeners;
  void on_files_dropped(DropListener fn) override { drop_listeners.push_back(std::move(fn)); }
  // What the window does when the user drops files on a page.
  void drop(std::string_view window, const std::vector<std::string>& paths, double x = 0, double y = 0) {
    for (auto& listener : drop_listeners) listener(window, morvel::shell::FileDrop{paths, x, y});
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

  // A call's answer, filled in whenever the service gives it, from any thread.
  class Pending {
   public:
    std::optional<Answer> get() const {
      std::lock_guard lock(mutex_);
      return answer_;
    }
    void set(Answer answer) {
      std::lock_guard lock(mutex_);
      answer_ = std::move(answer);
    }

   private:
    mutable std::mutex mutex_;
    std::optional<Answer> answer_;
  };

  // Calls a service command as the page in window "main" would, without waiting.
  std::shared_ptr<Pending> begin_call(shell::Service& service, std::string command, json payload,
                                      shell::Scope scope = {}) {
    auto pending = std::make_shared<Pending>();
    auto state = std::make_shared<shell::Reply::State>("plugin:" + std::string(service.name()) + "|" + command,
                                                       [pending](Outcome<json> outcome) {
                                                         if (outcome)
                                                           pending->set(Answer{true, outcome.value(), {}});
                                                         else
                                                           pending->set(Answer{false, nullptr, outcome.error()});
                                                       });
    service.handle(shell::Call{std::move(command), std::move(payload), "main", std::move(scope)},
                   shell::Reply(std::move(state)));
    return pending;
  }

  // Calls a service command as the page in window "main" would and waits for the answer
  // (a download on a loaded machine may take a while).
  Answer call(shell::Service& service, std::string command, json payload, shell::Scope scope = {}) {
    auto pending = begin_call(service, std::move(command), std::move(payload), std::move(scope));
    bool answered = pump([&] { return pending->get().has_value(); }, std::chrono::seconds(60));
    if (!answered) return Answer{false, nullptr, "no answer within the time limit", false};
    return *pending->get();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
  std::vector<std::pair<shell::Channel, json>> sent_;
};

}  // namespace morvel::testing
