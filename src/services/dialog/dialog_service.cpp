#include "services/dialog/dialog_service.hpp"

#include <cmath>

namespace morvel::dialog {
namespace {

using shell::json;

// The page's drop event and the window place a drop each their own way of rounding.
constexpr double kSamePlace = 2;

class DialogService final : public shell::Service {
 public:
  DialogService(Panel panel, files::ReadablePaths& readable) : panel_(std::move(panel)), readable_(readable) {}
  std::string_view name() const override { return "dialog"; }
  bool provides(std::string_view command) const override { return command == "open" || command == "take_drop"; }
  void setup(shell::Shell& shell) override {
    shell_ = &shell;
    // A file dropped on the page counts as chosen only where the page takes the drop
    // (a drop zone), not wherever the web view lets it land: until then the drop is
    // only held, and the page learns nothing of it.
    shell.on_files_dropped([this](std::string_view window, const shell::FileDrop& drop) {
      if (window != "main") return;
      dropped_ = drop;
      if (waiting_) {
        Waiting waiting = std::move(*waiting_);
        waiting_.reset();
        // Drops follow one another: one that lands elsewhere ends the wait for this one.
        waiting.reply.resolve(same_place(drop, waiting.x, waiting.y) ? take() : json::array());
      }
    });
  }

  void handle(shell::Call call, shell::Reply reply) override {
    if (call.command == "take_drop") return take_drop(call.payload, std::move(reply));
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

  void on_page_gone(std::string_view window) override {
    if (window != "main") return;
    dropped_.reset();
    if (waiting_) waiting_->reply.resolve(json::array());
    waiting_.reset();
  }

 private:
  struct Waiting {
    double x;
    double y;
    shell::Reply reply;
  };

  static bool same_place(const shell::FileDrop& drop, double x, double y) {
    return std::abs(drop.x - x) <= kSamePlace && std::abs(drop.y - y) <= kSamePlace;
  }

  // The page's drop zone took the drop that landed at {x, y}: its files become
  // readable and the page hears which. A drop is taken once.
  void take_drop(const json& payload, shell::Reply reply) {
    if (!payload.is_object() || !payload.contains("x") || !payload["x"].is_number() || !payload.contains("y") ||
        !payload["y"].is_number())
      return reply.reject("invalid request: where the drop landed is missing");
    const double x = payload["x"].get<double>();
    const double y = payload["y"].get<double>();
    if (dropped_ && same_place(*dropped_, x, y)) return reply.resolve(take());
    // The window hears of a drop as the user lets go, which comes before the page's own
    // drop event; should it ever come after, the take waits for it.
    if (waiting_) waiting_->reply.resolve(json::array());
    waiting_ = Waiting{x, y, std::move(reply)};
  }

  json take() {
    json readable = json::array();
    for (const auto& path : dropped_->paths)
      if (readable_.add(path)) readable.push_back(path);
    dropped_.reset();
    return readable;
  }

  Panel panel_;
  files::ReadablePaths& readable_;
  shell::Shell* shell_ = nullptr;
  std::optional<shell::FileDrop> dropped_;  // the latest drop on the main page, not yet taken
  std::optional<Waiting> waiting_;
};

}  // namespace

std::unique_ptr<shell::Service> make_dialog_service(Panel panel, files::ReadablePaths& readable) {
  return std::make_unique<DialogService>(std::move(panel), readable);
}

}  // namespace morvel::dialog
