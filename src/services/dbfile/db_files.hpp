#pragma once
// The database worker's files on disk: the store's one folder under a root,
// plain files whose names are letters, digits, ".", "_" and "-" only. A batch
// of writes is applied in order and made durable (fsync) before it counts as done.
//
// No symbolic link is followed below the root: the store's folder and each file
// are opened relative to their parent with O_NOFOLLOW, so a link planted in the
// data folder cannot lead a request elsewhere. A file with a second name (a hard
// link) is refused the same way: the other name may be any file of the user's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace morvel::dbfile {

// Offsets, lengths and sizes end below this (64 GiB): far beyond any recipe
// library, and it keeps a stray write from making a huge sparse file.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 36;

struct WriteOp {
  std::uint64_t offset = 0;
  std::string bytes;
};
struct TruncateOp {
  std::uint64_t size = 0;
};
using BatchOp = std::variant<WriteOp, TruncateOp>;

// Records of [kind: 1 write, 2 truncate][u64 LE offset or size][u32 LE length][bytes];
// nothing when the body is malformed or reaches past kMaxFileBytes.
std::optional<std::vector<BatchOp>> parseBatch(std::string_view body);

bool isSafeName(std::string_view name);

struct FileResult {
  bool ok = false;
  std::string data;   // bytes read, the size as decimal text, "1"/"0" for exists
  std::string error;  // when not ok
};

class DbFiles {
 public:
  // `store` names the one folder under `root` that requests reach.
  DbFiles(std::string root, std::string store) : root_(std::move(root)), store_(std::move(store)) {}

  const std::string& store() const { return store_; }

  // `file` must be a safe name. A read past the end comes back short.
  FileResult read(const std::string& file, std::uint64_t offset, std::uint32_t length) const;
  FileResult size(const std::string& file) const;
  FileResult exists(const std::string& file) const;
  // Creates the folder and file as needed; answers once everything is on disk.
  FileResult apply(const std::string& file, const std::vector<BatchOp>& ops);
  FileResult remove(const std::string& file);

  std::string pathOf(const std::string& file) const;

 private:
  std::string root_;
  std::string store_;
};

}  // namespace morvel::dbfile
