#include "services/deeplink/deeplink_service.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <deque>

#include "services/deeplink/links.hpp"
#include "services/deeplink/single_instance.hpp"

namespace morvel::deeplink {
namespace {

using shell::json;

class DeepLinkService final : public shell::Service {
 public:
  explicit DeepLinkService(DeepLinkOptions options) : options_(std::move(options)) {
    if (!options_.leave)
      options_.leave = [](int status) {
        std::fflush(nullptr);
        _exit(status);
      };
  }

  std::string_view name() const override { return "deep-link"; }
  // Links reach the page as events only.
  std::vector<std::string_view> commands() const override { return {}; }

  void setup(shell::Shell& shell) override {
    shell_ = &shell;
    schemes_ = schemes_from_config(shell.service_config("deep-link"));
    auto links = links_in(shell.arguments(), schemes_);
    instance_ = SingleInstance::claim(options_.bus_name, [this](std::vector<std::string> opened) {
      // Anyone on the session bus can call: keep only our own scheme's addresses.
      std::erase_if(opened, [&](const std::string& l) { return !is_deep_link(l, schemes_); });
      present();
      if (!opened.empty()) deliver(std::move(opened), false);
    });
    if (instance_->role() == SingleInstance::Role::Secondary) {
      bool handed = instance_->hand_over(links);
      options_.leave(handed ? 0 : 1);
      return;
    }
    // The release must come before a restart starts the next program.
    shell.after_loop([this] { instance_->release(); });
    // A link that started the program waits until the page listens.
    if (!links.empty()) deliver(std::move(links), true);
  }

  void handle(shell::Call call, shell::Reply reply) override { reply.reject("no command " + call.command); }

  void on_listen(std::string_view event, std::string_view) override {
    if (event != kNewUrlEvent) return;
    listening_ = true;
    while (!held_.empty()) {
      shell_->emit(std::string(kNewUrlEvent), held_.front());
      held_.pop_front();
    }
  }

 private:
  // Links wait for the page's subscription once the shell reports subscriptions;
  // a later opening also goes out at once, for a page that subscribed before any
  // report could reach us. Nothing arrives twice: an emit before the page
  // listens reaches no one, and a report ends the waiting for good.
  void deliver(std::vector<std::string> links, bool at_start) {
    if (listening_ || !at_start) shell_->emit(std::string(kNewUrlEvent), json(links));
    if (!listening_) held_.emplace_back(std::move(links));
  }

  void present() {
    if (GtkWindow* window = shell_->window("main")) gtk_window_present(window);
  }

  DeepLinkOptions options_;
  shell::Shell* shell_ = nullptr;
  std::vector<std::string> schemes_;
  std::unique_ptr<SingleInstance> instance_;
  std::deque<json> held_;
  bool listening_ = false;
};

}  // namespace

std::unique_ptr<shell::Service> make_deeplink_service(DeepLinkOptions options) {
  return std::make_unique<DeepLinkService>(std::move(options));
}

}  // namespace morvel::deeplink
