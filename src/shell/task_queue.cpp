/*
 * Tasks collect under a mutex, and one pending idle source runs them as a batch in posting order.
 */
#include "shell/task_queue.hpp"

#include <glib.h>

namespace morvel::shell {

void TaskQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (!flush_scheduled_) {
    flush_scheduled_ = true;
    // Default priority keeps tasks from waiting behind GTK's redraws, as idle priority would.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
          static_cast<TaskQueue*>(self)->run_batch();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }
}

void TaskQueue::run_batch() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    flush_scheduled_ = false;
  }
  // Runs unlocked, so a task may call post; that schedules another batch.
  for (auto& task : batch) task();
}

}  // namespace morvel::shell
