#pragma once
// The bytes of read answers a page has not yet taken from the web view. Each answer
// stays in the program's memory until the web view has passed it on, so many reads
// asked for at once would hold many times the largest read; counted per page, a read
// that would go past the limit waits until earlier answers have gone.

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace morvel::dbfile {

class HeldReads {
 public:
  explicit HeldReads(std::size_t limit) : limit_(limit) {}

  // Waits until `bytes` more fit below the limit for `window` (at once when it holds
  // nothing), then counts them as held.
  void reserve(const std::string& window, std::size_t bytes);
  // Any thread: the answer that held `bytes` is gone.
  void release(const std::string& window, std::size_t bytes);
  std::size_t held(const std::string& window);
  // Reads of `window` waiting for room.
  std::size_t waiting(const std::string& window);
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::map<std::string, std::size_t> held_;
  std::map<std::string, std::size_t> waiting_;
};

}  // namespace morvel::dbfile
