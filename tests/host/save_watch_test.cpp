#include <gtest/gtest.h>

#include <vector>

#include "shell/save_watch.hpp"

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

TEST(SaveWatch, AfterASignalItNeverAsksAndEndsFiveSecondsAfterTheFirstSignal) {
  const auto t0 = SaveWatch::Clock::time_point{} + 1h;
  struct Case {
    std::chrono::milliseconds signal;                // after t0
    std::vector<std::chrono::milliseconds> signals;  // later ones
    std::vector<std::chrono::milliseconds> progress;
    std::chrono::milliseconds at;
    bool past_bound;
  } cases[] = {
      {0ms, {}, {}, 4999ms, false},
      {0ms, {}, {}, 5000ms, true},
      // Progress does not move the bound: a shutdown waits for nobody.
      {0ms, {}, {1s, 2s, 3s, 4s, 4900ms}, 5000ms, true},
      // A signal during a wait bounds it from the signal.
      {12s, {}, {}, 16'999ms, false},
      {12s, {}, {}, 17s, true},
      // A later signal keeps the first one's bound.
      {0ms, {3s}, {}, 5s, true},
  };
  for (const auto& c : cases) {
    SaveWatch watch(t0);
    EXPECT_FALSE(watch.signalled());
    watch.signalled(t0 + c.signal);
    for (auto at : c.signals) watch.signalled(t0 + at);
    for (auto at : c.progress) watch.progressed(t0 + at);
    EXPECT_TRUE(watch.signalled());
    EXPECT_EQ(watch.past_bound(t0 + c.at), c.past_bound) << c.signal.count() << " ms, at " << c.at.count() << " ms";
    EXPECT_FALSE(watch.stalled(t0 + c.at + 1h)) << "never asks once signalled";
  }
  // Without a signal there is no bound.
  SaveWatch watch(t0);
  EXPECT_FALSE(watch.past_bound(t0 + 24h));
}

}  // namespace morvel::shell
