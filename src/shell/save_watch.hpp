#pragma once
// How long the window waits for a page storing its last edits before it quits: as
// long as the saving moves on, however slowly; a page that has stopped moving is
// waited for a while, and then the user is asked.
#include <chrono>
#include <optional>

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
  // Ended from outside (SIGTERM, SIGHUP, SIGINT), nobody may be there to answer, and a
  // shutdown or logout kills what still runs after a while of its own (systemd after
  // 90 s, a session often sooner): the page gets this long from the signal, however it moves.
  static constexpr std::chrono::seconds kSignalBound{5};

  explicit SaveWatch(Clock::time_point started) : started_(started), progressed_(started) {}

  // The wait starts again (after the user answered a question that came first).
  void restart(Clock::time_point now) { started_ = progressed_ = now; }
  void progressed(Clock::time_point now) {
    if (now > progressed_) progressed_ = now;
  }
  bool show_saving(Clock::time_point now) const { return now - started_ >= kShowSavingAfter; }
  // When to ask the user; never once a signal came.
  bool stalled(Clock::time_point now) const { return !deadline_ && now - progressed_ >= kStalledAfter; }
  // A signal came at `now`: nothing is asked from now on, and the wait ends by the bound.
  // A later signal keeps the first one's bound.
  void signalled(Clock::time_point now) {
    if (!deadline_) deadline_ = now + kSignalBound;
  }
  bool signalled() const { return deadline_.has_value(); }
  bool past_bound(Clock::time_point now) const { return deadline_ && now >= *deadline_; }
  // How long nothing has moved, in whole seconds.
  long long quiet_seconds(Clock::time_point now) const {
    return std::chrono::duration_cast<std::chrono::seconds>(now - progressed_).count();
  }

 private:
  Clock::time_point started_;
  Clock::time_point progressed_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace morvel::shell
