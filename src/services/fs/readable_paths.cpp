/*
 * Keeps the set of canonical paths that may be read, behind a mutex because the dialog adds to it
 * while reader threads look paths up.
 */
#include "services/fs/readable_paths.hpp"

#include <climits>
#include <cstdlib>

namespace morvel::files {

ReadablePaths& ReadablePaths::shared() {
  static ReadablePaths paths;
  return paths;
}

bool ReadablePaths::add(const std::string& path) {
  auto canonical = canonical_path(path);
  if (!canonical) return false;
  std::lock_guard lock(mutex_);
  paths_.insert(*canonical);
  return true;
}

bool ReadablePaths::contains(const std::string& canonical) const {
  std::lock_guard lock(mutex_);
  return paths_.count(canonical) > 0;
}

std::optional<std::string> canonical_path(const std::string& path) {
  char resolved[PATH_MAX];
  // On failure realpath sets errno, which read_picked_file reports, so nothing here may overwrite
  // it.
  if (!realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

}  // namespace morvel::files
