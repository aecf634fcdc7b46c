#pragma once
// The database worker's files on disk: one folder per store under a root,
// plain files whose names are letters, digits, ".", "_" and "-" only. A batch
// of writes is applied in order and made durable (fsync) before it counts as done.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvel::dbfile {

struct WriteOp {
  std::uint64_t offset = 0;
  std::string bytes;
};
struct TruncateOp {
  std::uint64_t size = 0;
};
using BatchOp = std::variant<WriteOp, TruncateOp>;

// Records of [kind: 1 write, 2 truncate][u64 LE offset or size][u32 LE length][bytes];
// nothing when the body is malformed.
std::optional<std::vector<BatchOp>> parseBatch(std::string_view body);

bool isSafeName(std::string_view name);

struct FileResult {
  bool ok = false;
  std::string data;   // bytes read, the size as decimal text, "1"/"0" for exists
  std::string error;  // when not ok
};

class DbFiles {
 public:
  explicit DbFiles(std::string root) : root_(std::move(root)) {}

  // `store` and `file` must be safe names. A read past the end comes back short.
  FileResult read(const std::string& store, const std::string& file, std::uint64_t offset,
                  std::uint32_t length) const;
  FileResult size(const std::string& store, const std::string& file) const;
  FileResult exists(const std::string& store, const std::string& file) const;
  // Creates the folder and file as needed; answers once everything is on disk.
  FileResult apply(const std::string& store, const std::string& file, const std::vector<BatchOp>& ops);
  FileResult remove(const std::string& store, const std::string& file);

  std::string pathOf(const std::string& store, const std::string& file) const;

 private:
  std::string root_;
};

}  // namespace morvel::dbfile
