/*
 * Keeps a mutex-guarded table of open connections, each with its window and a write flag. A
 * startWrite that returned true needs its endWrite, or the token's later writes stay refused until
 * it is opened anew.
 */
#include "admission.hpp"

namespace morvel::dbfile {

void Admission::opened(const std::string& token, const std::string& window) {
  std::lock_guard guard(mutex_);
  connections_[token] = Connection{window};
}

void Admission::closed(const std::string& token) {
  std::lock_guard guard(mutex_);
  connections_.erase(token);
}

bool Admission::connected(const std::string& token, const std::string& window) {
  std::lock_guard guard(mutex_);
  auto it = connections_.find(token);
  return it != connections_.end() && it->second.window == window;
}

bool Admission::startWrite(const std::string& token) {
  std::lock_guard guard(mutex_);
  auto it = connections_.find(token);
  if (it == connections_.end() || it->second.writing) return false;
  it->second.writing = true;
  return true;
}

void Admission::endWrite(const std::string& token) {
  std::lock_guard guard(mutex_);
  // A connection closed during its write has no entry left, so the late end is ignored.
  if (auto it = connections_.find(token); it != connections_.end()) it->second.writing = false;
}

}  // namespace morvel::dbfile
