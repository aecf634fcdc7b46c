#include "held_reads.hpp"

#include <algorithm>

namespace morvel::dbfile {

void HeldReads::reserve(const std::string& window, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return held_[window] == 0 || held_[window] + bytes <= limit_; });
  held_[window] += bytes;
}

void HeldReads::release(const std::string& window, std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    auto& held = held_[window];
    held -= std::min(held, bytes);
  }
  freed_.notify_all();
}

std::size_t HeldReads::held(const std::string& window) {
  std::lock_guard lock(mutex_);
  return held_[window];
}

}  // namespace morvel::dbfile
