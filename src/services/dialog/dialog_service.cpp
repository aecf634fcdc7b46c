#include "services/dialog/dialog_service.hpp"

namespace morvel::dialog {
namespace {

using shell::json;

class DialogService final : public shell::Service {
 public:
  DialogService(Panel panel, files::ReadablePaths& readable) : panel_(std::move(panel)), readable_(readable) {}
  std::string_view name() const override { return "dialog"; }
  std::vector<std::string_view> commands() const override { return {"open"}; }
  void setup(shell::Shell& shell) override {
    shell_ = &shell;
    // A file the user drops on the page is chosen as surely as one picked in the panel.
    // The web view hides a dropped file's address from the page, so the page hears of
    // the files from here, with where they landed to tell its own drop event which.
    shell.on_files_dropped([this](std::string_view window, const shell::FileDrop& drop) {
      if (window != "main") return;
      json readable = json::array();
      for (const auto& path : drop.paths)
        if (readable_.add(path)) readable.push_back(path);
      shell_->emit("drag-drop://files", json{{"paths", std::move(readable)}, {"x", drop.x}, {"y", drop.y}});
    });
  }

  void handle(shell::Call call, shell::Reply reply) override {
    auto options = options_from_payload(call.payload);
    if (!options) return reply.reject("invalid request: malformed dialog options");
    if (!shell_) return reply.reject("the dialog service is not set up");
    bool multiple = options->multiple;
    panel_(*shell_, *options, [this, multiple, reply](std::optional<std::vector<std::string>> picked) {
      if (!picked || picked->empty()) return reply.resolve(nullptr);
      for (const auto& path : *picked) readable_.add(path);
      if (multiple) return reply.resolve(*picked);
      reply.resolve(picked->front());
    });
  }

 private:
  Panel panel_;
  files::ReadablePaths& readable_;
  shell::Shell* shell_ = nullptr;
};

}  // namespace

std::unique_ptr<shell::Service> make_dialog_service(Panel panel, files::ReadablePaths& readable) {
  return std::make_unique<DialogService>(std::move(panel), readable);
}

}  // namespace morvel::dialog
