#include "services/dbfile/dbfile_service.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <cstdio>

#include "services/dbfile/db_route.hpp"
#include "services/dbfile/fold_log.hpp"

namespace morvel::dbfile {
namespace {

// File work runs on one thread of its own, never on the main thread, taking the
// connections in turn: each connection's calls in arrival order, and one call of
// every other connection with work waiting between two of one connection. So the
// store's save waits behind at most one call of each other connection, never behind
// all that a page script has asked for.
class TakingTurns {
 public:
  TakingTurns() : thread_([this] { run(); }) {}
  ~TakingTurns() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  void push(const std::string& connection, std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      auto& waiting = jobs_[connection];
      if (waiting.empty()) turns_.push_back(connection);
      waiting.push_back(std::move(job));
    }
    ready_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !turns_.empty(); });
        if (turns_.empty()) return;
        const std::string connection = std::move(turns_.front());
        turns_.pop_front();
        auto waiting = jobs_.find(connection);
        job = std::move(waiting->second.front());
        waiting->second.pop_front();
        if (waiting->second.empty())
          jobs_.erase(waiting);
        else
          turns_.push_back(connection);
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<std::string, std::deque<std::function<void()>>> jobs_;
  std::deque<std::string> turns_;  // connections with work waiting, next first
  bool stopping_ = false;
  std::thread thread_;
};

class DbFileService final : public shell::Service {
 public:
  std::string_view name() const override { return "dbfile"; }
  std::vector<std::string_view> commands() const override { return {}; }
  void handle(shell::Call, shell::Reply reply) override { reply.reject("no such command"); }

  void setup(shell::Shell& shell) override {
    files_ = std::make_unique<DbFiles>(shell.data_dir(), std::string(kStoreFolder));
    shell.add_route(std::string(kRoutePrefix), [this](shell::SchemeRequest request, shell::Respond respond) {
      auto admitted = admit_db_request(admission_, files_->store(), request);
      if (auto* refusal = std::get_if<shell::SchemeResponse>(&admitted)) return respond(std::move(*refusal));
      auto ticket = std::get<Admitted>(std::move(admitted));
      auto job = [this, ticket, request = std::move(request), respond = std::move(respond)]() mutable {
        const std::string window = request.window;
        auto response = handle_db_request(*files_, unread_, std::move(request));
        if (ticket.write) admission_.end_write(ticket.token);
        if (response.held_open && response.status == 200) {
          // A new connection: admitted from now until its requester goes.
          admission_.opened(response.body, window);
          response.on_closed = [this, token = response.body, closed = std::move(response.on_closed)] {
            admission_.closed(token);
            if (closed) closed();
          };
        }
        respond(std::move(response));
      };
      worker_.push(ticket.token, std::move(job));
    });
    // A clean end: no page writes any more, and the database becomes one file again.
    shell.after_loop([this] {
      files_->close_all();
      if (auto error = fold_write_ahead_log(files_->path_of(std::string(kDatabaseFile)))) {
        std::fprintf(stderr, "morvel: %s\n", error->c_str());
        std::fflush(stderr);
      }
    });
  }

 private:
  std::unique_ptr<DbFiles> files_;
  UnreadAnswers unread_{kMaxUnread};
  Admission admission_;
  TakingTurns worker_;
};

}  // namespace

std::unique_ptr<shell::Service> make_dbfile_service() { return std::make_unique<DbFileService>(); }

}  // namespace morvel::dbfile
