#pragma once
// Notices when WebKit's network process ends. A page whose request was under way
// at that moment can wait for its answer forever (a database write never
// returns, with no error): the window has the page start its store again, or,
// when it cannot, treats the end like its page process ending and loads the page
// again.
#include <sys/types.h>

#include <functional>

#include <glib.h>

namespace morvel::shell {

class NetworkProcessWatch {
 public:
  explicit NetworkProcessWatch(std::function<void()> ended) : ended_(std::move(ended)) {}
  ~NetworkProcessWatch();
  NetworkProcessWatch(const NetworkProcessWatch&) = delete;
  NetworkProcessWatch& operator=(const NetworkProcessWatch&) = delete;

  // Watches the program's network process, when one runs and is not watched yet
  // (WebKit starts a new one when a page needs it). Main thread.
  void arm();
  // Whether a network process is watched now.
  bool watching() const { return pid_ != 0; }

 private:
  static gboolean on_exit(gint fd, GIOCondition, gpointer self);
  void stop();

  std::function<void()> ended_;
  pid_t pid_ = 0;
  int fd_ = -1;
  guint source_ = 0;
};

}  // namespace morvel::shell
