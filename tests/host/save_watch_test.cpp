#include <gtest/gtest.h>

#include <vector>

#include "shell/save_watch.h"

namespace morvel::shell {

using namespace std::chrono_literals;

TEST(SaveWatch, SaysItSavesAfterASecondAndAsksOnlyAfterTenSecondsWithoutProgress) {
  const auto t0 = SaveWatch::Clock::time_point{} + 1h;
  struct Case {
    std::vector<std::chrono::milliseconds> progress;  // after t0
    std::chrono::milliseconds at;
    bool saving_shown;
    bool stalled;
  } cases[] = {
      {{}, 999ms, false, false},
      {{}, 1000ms, true, false},
      {{}, 9999ms, true, false},
      {{}, 10s, true, true},
      // Progress moves the bound, however long the whole wait.
      {{9s}, 18'999ms, true, false},
      {{9s}, 19s, true, true},
      {{5s, 14s, 23s, 32s, 41s}, 50'999ms, true, false},
      {{5s, 14s, 23s, 32s, 41s}, 51s, true, true},
      // A late report of earlier progress does not move it back.
      {{9s, 3s}, 19s, true, true},
  };
  for (const auto& c : cases) {
    SaveWatch watch(t0);
    for (auto at : c.progress) watch.progressed(t0 + at);
    EXPECT_EQ(watch.show_saving(t0 + c.at), c.saving_shown) << c.at.count() << " ms";
    EXPECT_EQ(watch.stalled(t0 + c.at), c.stalled) << c.at.count() << " ms, " << c.progress.size() << " progress";
  }
  SaveWatch watch(t0);
  watch.progressed(t0 + 2s);
  EXPECT_EQ(watch.quiet_seconds(t0 + 12'500ms), 10);
}

}  // namespace morvel::shell
