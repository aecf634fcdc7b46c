#pragma once
// The database worker's files on disk: the store's one folder under a root,
// plain files whose names are letters, digits, ".", "_" and "-" only. A batch
// of writes is applied in order and made durable (fdatasync) before it counts as
// done.
//
// Every requester (a worker's connection, see connect) has its own open file per
// name, opened on first use and kept: its locks live on that open file, as SQLite's
// own byte ranges taken as open-file-description locks, which conflict with another
// SQLite program's POSIX locks and with every other requester's. So one requester
// can neither release nor lower another's locks, and a requester's locks end with
// it (disconnect closes its files).
//
// No symbolic link is followed below the root: the store's folder and each file
// are opened relative to their parent with O_NOFOLLOW, so a link planted in the
// data folder cannot lead a request elsewhere. A file with a second name (a hard
// link) is refused the same way: the other name may be any file of the user's.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/outcome.hpp"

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
std::optional<std::vector<BatchOp>> parse_batch(std::string_view body);

bool is_safe_name(std::string_view name);

// SQLite's lock levels, in its own order.
enum class LockLevel { None = 0, Shared = 1, Reserved = 2, Pending = 3, Exclusive = 4 };

// A page may hold this many connections at once: the store's worker needs one.
inline constexpr std::size_t kMaxConnections = 4;

class DbFiles {
 public:
  // `store` names the one folder under `root` that requests reach.
  DbFiles(std::string root, std::string store) : root_(std::move(root)), store_(std::move(store)) {}
  ~DbFiles();
  DbFiles(const DbFiles&) = delete;
  DbFiles& operator=(const DbFiles&) = delete;

  const std::string& store() const { return store_; }

  // A new requester of `window`: a random token (32 hex digits) that names it in
  // every later call. Nothing when the window already has kMaxConnections.
  std::optional<std::string> connect(const std::string& window);
  // Closes the requester's files, and so ends every lock it held.
  void disconnect(const std::string& token);
  // Whether `token` names a requester of `window` that has not disconnected.
  bool connected(const std::string& token, const std::string& window);
  // Disconnects every requester and takes no new one: from here on no page reaches
  // the files. Waits for a call under way.
  void close_all();

  // Every call below is the requester's own; `file` must be a safe name. A read past
  // the end comes back short; a missing file reads as empty and has size 0.
  Outcome<std::string> read(const std::string& token, const std::string& file, std::uint64_t offset,
                            std::uint32_t length);
  Outcome<std::uint64_t> size(const std::string& token, const std::string& file);
  Outcome<bool> exists(const std::string& token, const std::string& file);
  // Creates the folder and file as needed; answers once everything is on disk.
  Status apply(const std::string& token, const std::string& file, const std::vector<BatchOp>& ops);
  // Closes the requester's open file (dropping its locks) and removes the name.
  Status remove(const std::string& token, const std::string& file);

  // Raises the requester's lock on an existing file to `level` as SQLite's own file
  // locking does: Taken, or Busy when another program or requester holds a
  // conflicting lock (the level then stays where it got).
  enum class Lock { Taken, Busy };
  Outcome<Lock> lock(const std::string& token, const std::string& file, LockLevel level);
  // Lowers the requester's lock to Shared or None.
  Status unlock(const std::string& token, const std::string& file, LockLevel level);
  // Whether this requester, another one or another program holds the reserved lock (or more).
  Outcome<bool> reserved(const std::string& token, const std::string& file);

  std::string path_of(const std::string& file) const;

 private:
  struct OpenFile {
    int fd = -1;
    LockLevel level = LockLevel::None;
  };
  struct Requester {
    std::string window;
    std::map<std::string, OpenFile> files;
  };
  Requester* requester(const std::string& token);
  // The requester's open file, opened on first use; nullptr when it does not exist
  // and `create` is false.
  Outcome<OpenFile*> open_file(const std::string& token, const std::string& file, bool create);
  // The store's folder; -1 when missing and `create` is false.
  Outcome<int> store_dir(bool create);

  std::string root_;
  std::string store_;
  std::mutex mutex_;
  int dir_ = -1;
  bool closed_ = false;
  std::map<std::string, Requester> requesters_;
};

}  // namespace morvel::dbfile
