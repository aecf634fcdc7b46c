#pragma once
// The files the user picked in the open-file panel: the only paths the file
// service reads. Kept by canonical path (links resolved), for the rest of the run.

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace morvel::files {

class ReadablePaths {
 public:
  // The one list that the program's dialog and file services share.
  static ReadablePaths& shared();

  // Adds the file's canonical path; false when the path cannot be resolved.
  bool add(const std::string& path);
  bool contains(const std::string& canonical) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

// The path with every link, "." and ".." resolved; nothing when it does not exist.
std::optional<std::string> canonical_path(const std::string& path);

}  // namespace morvel::files
