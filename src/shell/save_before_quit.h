#pragma once
// Quitting or closing the window right after typing: the page saves an edit a second
// after the last keystroke, so before the program goes it has the page store what it
// still holds, and waits as long as that storing moves on.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvel::shell {

// What the page defines for this: it resolves once every edit is stored.
inline constexpr const char* kBeforeQuitHook = "__morvelBeforeQuit";
// A number that grows while the page moves on: keys it handled, answers its store got.
inline constexpr const char* kSaveProgressHook = "__morvelSaveProgress";

struct QuitPage {
  WebKitWebView* web_view = nullptr;
  GtkWindow* window = nullptr;
};

struct SaveBeforeQuitOptions {
  // How many requests the host has answered for the pages so far (its database route
  // among them): a busy host is progress too. Main thread.
  std::function<std::uint64_t()> host_answers;
  // Each step of the wait ("saving shown", "asking", ...), for tests.
  std::function<void(std::string_view step)> on_step;
};

// Main thread. Has each page store its edits once every key typed before now has
// reached it, then calls `then` once: with true to go on quitting (every page said its
// edits are stored, or the user chose to quit without them), with false when the user
// chose to keep the program open. Past a second the window says it is saving; after
// SaveWatch::kStalledAfter without progress the user is asked. A page without the
// hook (another page, one still loading) has nothing to store.
void save_pages_then(const std::vector<QuitPage>& pages, SaveBeforeQuitOptions options,
                     std::function<void(bool quit)> then);

}  // namespace morvel::shell
