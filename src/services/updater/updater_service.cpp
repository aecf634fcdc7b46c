/*
 * Answers the page's two update commands, each on a detached thread so that the network does not
 * hold up the caller. A check stores the offer it finds under a new rid and sends that number with
 * the record; an install gets the number back and looks the offer up, so the address and signature
 * come from the stored offer and not from the page. Both threads share one UpdaterState, which
 * setup must fill before a command is handled.
 */
#include "services/updater/updater_service.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "services/updater/release_binding.hpp"
#include "services/updater/updater.hpp"

namespace morvel::updater {
namespace {

// Offers a page may still install; older ones are forgotten.
constexpr std::size_t kKeptOffers = 8;

std::filesystem::path running_program() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

UpdaterSettings settings_from(const nlohmann::json& config, const UpdaterServiceOptions& options) {
  UpdaterSettings settings;
  // Entries of the wrong type are passed over without an error here; endpoints or a key left empty
  // are reported by check_for_update when the page asks.
  if (config.is_object()) {
    if (auto endpoints = config.find("endpoints"); endpoints != config.end() && endpoints->is_array())
      for (const auto& e : *endpoints)
        if (e.is_string()) settings.endpoints.push_back(e.get<std::string>());
    if (auto pubkey = config.find("pubkey"); pubkey != config.end() && pubkey->is_string())
      settings.pubkey = pubkey->get<std::string>();
  }
  settings.address_policy = options.address_policy;
  settings.current_version = options.current_version;
  // Taken at start: once an update has replaced the file, the running image no longer has this name.
  settings.installed_program = options.installed_program.empty() ? running_program() : options.installed_program;
  settings.platform = std::string(current_platform());
  return settings;
}

// What the command threads share; it outlives the service if the program
// quits while a check or an install is still running.
struct UpdaterState {
  // Not owned. run_shell never deletes the shell, so a thread still running after the main loop
  // can send through it.
  shell::Shell* shell = nullptr;
  // Filled by setup, then read by the command threads without the mutex, so it must not change
  // after that.
  UpdaterSettings settings;
  // Lets one install run at a time; set by install and cleared by its thread.
  std::atomic<bool> installing{false};
  std::mutex mutex;
  std::uint32_t last_rid = 0;
  std::deque<std::pair<std::uint32_t, OfferedUpdate>> offers;

  std::uint32_t keep(const OfferedUpdate& update) {
    std::lock_guard lock(mutex);
    auto rid = ++last_rid;
    offers.emplace_back(rid, update);
    // With eight kept, the ninth offer pushes out the first: rids 2 to 9 remain, and an install of
    // rid 1 is refused.
    if (offers.size() > kKeptOffers) offers.pop_front();
    return rid;
  }

  // Hands out a copy made under the lock, because another check may drop the entry while the
  // install is still using it.
  std::optional<OfferedUpdate> find(std::uint32_t rid) {
    std::lock_guard lock(mutex);
    for (const auto& [kept, update] : offers)
      if (kept == rid) return update;
    return std::nullopt;
  }
};

std::optional<std::uint32_t> rid_of(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::nullopt;
  auto rid = payload.find("rid");
  // Negative numbers, fractions and text are not unsigned. Reading 64 bits before narrowing
  // matters too: 4294967297 cut to 32 bits would become 1, the rid of another offer.
  if (rid == payload.end() || !rid->is_number_unsigned() || rid->get<std::uint64_t>() > UINT32_MAX) return std::nullopt;
  return rid->get<std::uint32_t>();
}

class UpdaterService final : public shell::Service {
 public:
  explicit UpdaterService(UpdaterServiceOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return "updater"; }

  std::vector<std::string_view> commands() const override { return {"check", "download_and_install"}; }

  void setup(shell::Shell& shell) override {
    state_->shell = &shell;
    state_->settings = settings_from(shell.service_config("updater"), options_);
  }

  void handle(shell::Call call, shell::Reply reply) override {
    if (call.command == "check") return check(std::move(reply));
    // commands() lists two names, so whatever is not "check" is taken as the install.
    install(call, std::move(reply));
  }

 private:
  void check(shell::Reply reply) {
    // Captures the shared state and not `this`, so the thread does not depend on the service still
    // existing.
    std::thread([state = state_, reply] {
      auto offered = check_for_update(state->settings);
      if (!offered) return reply.reject(offered.error());
      // Null tells the page that the check worked and there is nothing to offer.
      if (!offered.value()) return reply.resolve(nullptr);
      reply.resolve(update_record(state->keep(*offered.value()), *offered.value()));
    }).detach();
  }

  void install(const shell::Call& call, shell::Reply reply) {
    auto channel = call.payload.is_object() && call.payload.contains("onEvent")
                       ? shell::Channel::from_json(call.payload["onEvent"], call.window)
                       : std::nullopt;
    if (!channel) return reply.reject("download_and_install needs an onEvent channel");
    auto rid = rid_of(call.payload);
    auto update = rid ? state_->find(*rid) : std::nullopt;
    if (!update) return reply.reject("no offered update has this rid; check for updates again");
    // Comes after the other refusals because only the install thread clears the flag; a refusal
    // past this point would leave it set. exchange lets just one of two simultaneous calls see
    // false.
    if (state_->installing.exchange(true)) return reply.reject("an update is already being installed");

    std::thread([state = state_, reply, channel = *channel, update = std::move(*update)] {
      auto done = download_and_install(state->settings, update, [&](const DownloadEvent& event) {
        state->shell->send(channel, channel_message(event));
      });
      // Cleared before the reply, so a page that tries again as soon as it hears of a failure is
      // not told an install is still running.
      state->installing = false;
      if (!done) return reply.reject(done.error());
      reply.resolve(nullptr);
    }).detach();
  }

  UpdaterServiceOptions options_;
  std::shared_ptr<UpdaterState> state_ = std::make_shared<UpdaterState>();
};

}  // namespace

std::unique_ptr<shell::Service> make_updater_service(UpdaterServiceOptions options) {
  return std::make_unique<UpdaterService>(std::move(options));
}

}  // namespace morvel::updater
