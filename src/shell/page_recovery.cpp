/*
 * Counts the recent ends of a page to decide whether it is loaded again, and builds the page shown
 * when it is not.
 */
#include "shell/page_recovery.hpp"

namespace morvel::shell {

// Ends as old as the window are dropped, then this one is counted, whatever the answer. With 3
// ends in 60 seconds, ends at 0, 10 and 20 give true, true, false; one at 90 finds the others
// expired and gives true.
bool PageRecovery::should_reload(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= window_) ends_.pop_front();
  ends_.push_back(now);
  return static_cast<int>(ends_.size()) < max_ends_;
}

std::string page_failed_html(const std::string& page_address) {
  // The text below repeats the defaults of kMaxEnds and kWindow in words, so a change there needs
  // one here.
  return R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Morvel</title>
<style>
  body { font: 16px/1.5 system-ui, sans-serif; margin: 0; min-height: 100vh; display: grid; place-items: center;
         background: #faf7f2; color: #2b2620; }
  main { max-width: 32rem; padding: 2rem; }
  h1 { font-size: 1.4rem; margin: 0 0 .75rem; }
  a { display: inline-block; margin-top: 1rem; padding: .5rem 1rem; border-radius: .5rem; background: #2b2620;
      color: #faf7f2; text-decoration: none; }
  @media (prefers-color-scheme: dark) { body { background: #1d1a17; color: #eee6dc; } a { background: #eee6dc; color: #1d1a17; } }
</style></head>
<body><main>
<h1>Morvel's page keeps stopping</h1>
<p>The page stopped working three times within a minute, so Morvel is no longer reloading it.
Everything saved before it stopped is kept.</p>
<p>Try again, or quit and start Morvel anew.</p>
<a href=")HTML" +
         page_address + R"HTML(">Try again</a>
</main></body></html>
)HTML";
}

}  // namespace morvel::shell
