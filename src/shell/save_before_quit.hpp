#pragma once
// Quitting or closing the window right after typing: the page saves an edit a second
// after the last keystroke, so before the program goes it has the page store what it
// still holds, and waits as long as that storing moves on. An import under way is the
// user's to give up: the window asks first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace morvel::shell {

// What the page defines for this: it resolves once every edit is stored (and stops an
// import under way, whose recipes stored so far stay).
inline constexpr const char* kBeforeQuitHook = "__morvelBeforeQuit";
// A number that grows while the page moves on: keys it handled, answers its store got.
inline constexpr const char* kSaveProgressHook = "__morvelSaveProgress";
// The import under way, {fileName, saved, total} (total 0 while unknown), or null.
inline constexpr const char* kImportProgressHook = "__morvelImportProgress";
// Tells the page the quit it stored its edits for was called off.
inline constexpr const char* kQuitCalledOffHook = "__morvelQuitCalledOff";
// Then whether writes keep failing, which the page says itself.
inline constexpr const char* kWriteFailingHook = "__morvelWriteFailing";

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
  // Ended from outside by a signal: see QuitWait::signalled.
  bool signalled = false;
};

// A wait under way. Main thread.
class QuitWait {
 public:
  virtual ~QuitWait() = default;
  // A signal (SIGTERM, SIGHUP, SIGINT) came: nobody may be there to answer, so a
  // question on screen goes, nothing more is asked, an import is given up, and the wait
  // ends within SaveWatch::kSignalBound. A second signal ends it at once.
  virtual void signalled() = 0;
};

// Main thread. Asks first when a page imports; then has each page store its edits once
// every key typed before now has reached it, and calls `then` once: with true to go on
// quitting (every page said its edits are stored, or the user chose to quit without
// them, or a signal's bound passed), with false when the user chose to keep the program
// open. Past a second the window says it is saving; after SaveWatch::kStalledAfter
// without progress the user is asked. A page without the hooks (another page, one
// still loading) has nothing to store.
std::shared_ptr<QuitWait> save_pages_then(const std::vector<QuitPage>& pages, SaveBeforeQuitOptions options,
                                          std::function<void(bool quit)> then);

}  // namespace morvel::shell
