#include "dbfile_service.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "db_route.hpp"

namespace morvel::dbfile {
namespace {

// File work runs in arrival order on one thread of its own, never on the main thread.
class SerialWorker {
 public:
  SerialWorker() : thread_([this] { run(); }) {}
  ~SerialWorker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  void push(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

class DbFileService final : public shell::Service {
 public:
  std::string_view name() const override { return "dbfile"; }
  bool provides(std::string_view) const override { return false; }
  void handle(shell::Call, shell::Reply reply) override { reply.reject("no such command"); }

  void setup(shell::Shell& shell) override {
    files_ = std::make_unique<DbFiles>(shell.data_dir(), std::string(kStoreFolder));
    shell.add_route(std::string(kRoutePrefix), [this](shell::SchemeRequest request, shell::Respond respond) {
      worker_.push([this, request = std::move(request), respond = std::move(respond)]() mutable {
        respond(handleDbRequest(*files_, unread_, std::move(request)));
      });
    });
  }

 private:
  std::unique_ptr<DbFiles> files_;
  UnreadAnswers unread_{kMaxUnread};
  SerialWorker worker_;
};

}  // namespace

std::unique_ptr<shell::Service> make_dbfile_service() { return std::make_unique<DbFileService>(); }

}  // namespace morvel::dbfile
