#pragma once
// Quitting or closing the window right after typing: the page saves an edit a second
// after the last keystroke, so before the program goes it asks the page to store what
// it still holds and waits for its answer, briefly.
#include <chrono>
#include <functional>
#include <vector>

#include <webkit2/webkit2.h>

namespace morvel::shell {

// A commit takes milliseconds; one queued behind an import batch on a busy machine, a
// second or two. A page that has not answered by then is not waited for any longer.
inline constexpr std::chrono::milliseconds kSaveBeforeQuitWait{5000};

// What the page defines for this: it resolves once every edit is stored.
inline constexpr const char* kBeforeQuitHook = "__morvelBeforeQuit";

// Main thread. Asks each view's page to store its edits, then calls `then` once: with
// true when all answered, with false when `wait` ran out first. A view whose page has
// no such hook (another page, one still loading) answers at once.
void save_pages_then(const std::vector<WebKitWebView*>& views, std::chrono::milliseconds wait,
                     std::function<void(bool answered)> then);

}  // namespace morvel::shell
