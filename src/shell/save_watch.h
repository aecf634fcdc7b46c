#pragma once
// How long the window waits for a page storing its last edits before it quits: as
// long as the saving moves on, however slowly; a page that has stopped moving is
// waited for a while, and then the user is asked.
#include <chrono>

namespace morvel::shell {

class SaveWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // A quit that takes longer than this says in the window that it is saving.
  static constexpr std::chrono::milliseconds kShowSavingAfter{1000};
  // Without a sign of progress for this long, the page is taken to have stopped: a
  // commit on a loaded machine answers within a few seconds, and the worker, the host's
  // database route and the page's own input each count as progress.
  static constexpr std::chrono::seconds kStalledAfter{10};

  explicit SaveWatch(Clock::time_point started) : started_(started), progressed_(started) {}

  void progressed(Clock::time_point now) {
    if (now > progressed_) progressed_ = now;
  }
  bool show_saving(Clock::time_point now) const { return now - started_ >= kShowSavingAfter; }
  bool stalled(Clock::time_point now) const { return now - progressed_ >= kStalledAfter; }
  // How long nothing has moved, in whole seconds.
  long long quiet_seconds(Clock::time_point now) const {
    return std::chrono::duration_cast<std::chrono::seconds>(now - progressed_).count();
  }

 private:
  Clock::time_point started_;
  Clock::time_point progressed_;
};

}  // namespace morvel::shell
