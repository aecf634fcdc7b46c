#pragma once
// Reading a whole picked file. The check is made on the opened file itself, so
// a path swapped for a link between check and read cannot reach another file.

#include <cstddef>
#include <string>

#include "services/fs/readable_paths.hpp"

namespace morvel::files {

inline constexpr std::size_t kMaxReadBytes = std::size_t{512} << 20;

struct ReadResult {
  bool ok = false;
  std::string bytes;  // when ok
  std::string error;  // "forbidden path: <path>" for anything not picked
};

ReadResult read_picked_file(const ReadablePaths& readable, const std::string& path,
                            std::size_t max_bytes = kMaxReadBytes);

}  // namespace morvel::files
