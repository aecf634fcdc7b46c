/*
 * Keeps one byte total per window under a shared mutex: reserve blocks its caller until there is
 * room, and a later release wakes it.
 */
#include "held_reads.hpp"

#include <algorithm>

namespace morvel::dbfile {

void HeldReads::reserve(const std::string& window, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  const auto fits = [&] { return held_[window] == 0 || held_[window] + bytes <= limit_; };
  if (!fits()) {
    ++waiting_[window];
    freed_.wait(lock, fits);
    --waiting_[window];
  }
  held_[window] += bytes;
}

void HeldReads::release(const std::string& window, std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    auto& held = held_[window];
    held -= std::min(held, bytes);
  }
  // Windows share one condition variable, so all waiters wake and each rechecks its own total.
  freed_.notify_all();
}

std::size_t HeldReads::held(const std::string& window) {
  std::lock_guard lock(mutex_);
  return held_[window];
}

std::size_t HeldReads::waiting(const std::string& window) {
  std::lock_guard lock(mutex_);
  return waiting_[window];
}

}  // namespace morvel::dbfile
