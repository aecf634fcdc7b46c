#pragma once
// Work handed to the main thread from any thread.
#include <deque>
#include <functional>
#include <mutex>

namespace morvel::shell {

class TaskQueue {
 public:
  // Any thread. Runs `task` on the main loop after everything posted before it.
  void post(std::function<void()> task);

 private:
  void run_batch();

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool flush_scheduled_ = false;
};

}  // namespace morvel::shell
