#pragma once
// What the window does when its page process ends on its own (a crash, the
// system's memory killer): load the page again, unless that keeps happening.
#include <chrono>
#include <deque>
#include <string>

namespace morvel::shell {

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxEnds = 3;
  static constexpr std::chrono::seconds kWindow{60};

  explicit PageRecovery(int max_ends = kMaxEnds, Clock::duration window = kWindow)
      : max_ends_(max_ends), window_(window) {}

  // Records an end at `now`: true to load the page again, false once the page
  // ended `max_ends` times within `window` (show the error page instead).
  bool should_reload(Clock::time_point now);

 private:
  int max_ends_;
  Clock::duration window_;
  std::deque<Clock::time_point> ends_;
};

// The plain page shown instead of looping; `page_address` loads the page again.
std::string page_failed_html(const std::string& page_address);

}  // namespace morvel::shell
