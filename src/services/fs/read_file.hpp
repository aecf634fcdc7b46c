#pragma once
// Reading a whole picked file. The check is made on the opened file itself, so
// a path swapped for a link between check and read cannot reach another file.

#include <cstddef>
#include <string>

#include "base/outcome.hpp"
#include "services/fs/readable_paths.hpp"

namespace morvel::files {

inline constexpr std::size_t kMaxReadBytes = std::size_t{512} << 20;

// The file's bytes; fails with "forbidden path: <path>" for anything not picked.
Outcome<std::string> read_picked_file(const ReadablePaths& readable, const std::string& path,
                                      std::size_t max_bytes = kMaxReadBytes);

}  // namespace morvel::files
