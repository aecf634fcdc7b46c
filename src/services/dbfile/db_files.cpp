#include "db_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace morvel::dbfile {
namespace {

constexpr std::size_t kRecordHead = 1 + 8 + 4;

std::uint64_t readLe(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

FileResult failure(const std::string& what, const std::string& path, int error = errno) {
  if (error == ELOOP || error == ENOTDIR || error == ENXIO)
    return {false, {}, what + " " + path + ": not a plain file or folder of the store"};
  return {false, {}, what + " " + path + ": " + std::strerror(error)};
}

// The store's folder, opened without following a link. `fd` stays -1 when the
// folder does not exist and `create` is false.
struct StoreDir {
  Fd fd;
  std::optional<FileResult> error;
};

StoreDir openStore(const std::string& root, const std::string& store, bool create) {
  // The root is the user's own data folder, wherever it lives; below it nothing is followed.
  if (create && mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return {Fd(), failure("cannot create", root)};
  Fd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (rootFd.fd < 0) {
    if (errno == ENOENT && !create) return {};
    return {Fd(), failure("cannot open", root)};
  }
  const std::string path = root + "/" + store;
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  Fd dir(openat(rootFd.fd, store.c_str(), flags));
  if (dir.fd < 0 && errno == ENOENT && create) {
    if (mkdirat(rootFd.fd, store.c_str(), 0700) != 0 && errno != EEXIST) return {Fd(), failure("cannot create", path)};
    // A new directory entry lasts only once its folder is synced too.
    fsync(rootFd.fd);
    dir.fd = openat(rootFd.fd, store.c_str(), flags);
  }
  if (dir.fd < 0) {
    if (errno == ENOENT && !create) return {};
    return {Fd(), failure("cannot open", path)};
  }
  return {std::move(dir), std::nullopt};
}

// A plain file with one name, in the store's folder only. Never a link, a pipe
// or a device (a pipe opened for reading would block); never a file that is
// also hard-linked from elsewhere, which could be any file of the user's.
bool isOwnPlainFile(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_nlink == 1; }

Fd openFile(int dir, const std::string& file, int flags) {
  Fd f(openat(dir, file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (f.fd < 0) return f;
  struct stat info {};
  if (fstat(f.fd, &info) != 0 || !isOwnPlainFile(info)) {
    errno = ENXIO;
    return Fd();
  }
  return f;
}

}  // namespace

std::optional<std::vector<BatchOp>> parseBatch(std::string_view body) {
  std::vector<BatchOp> ops;
  std::size_t at = 0;
  while (at < body.size()) {
    if (body.size() - at < kRecordHead) return std::nullopt;
    auto kind = static_cast<unsigned char>(body[at]);
    std::uint64_t position = readLe(body, at + 1, 8);
    auto length = static_cast<std::size_t>(readLe(body, at + 9, 4));
    at += kRecordHead;
    // A file may end anywhere below the cap, never at it.
    if (position >= kMaxFileBytes || length >= kMaxFileBytes - position) return std::nullopt;
    if (kind == 1) {
      if (body.size() - at < length) return std::nullopt;
      ops.push_back(WriteOp{position, std::string(body.substr(at, length))});
      at += length;
    } else if (kind == 2 && length == 0) {
      ops.push_back(TruncateOp{position});
    } else {
      return std::nullopt;
    }
  }
  return ops;
}

bool isSafeName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

std::string DbFiles::pathOf(const std::string& file) const { return root_ + "/" + store_ + "/" + file; }

FileResult DbFiles::read(const std::string& file, std::uint64_t offset, std::uint32_t length) const {
  auto path = pathOf(file);
  auto dir = openStore(root_, store_, false);
  if (dir.error) return *dir.error;
  if (dir.fd.fd < 0) return {true, {}, {}};
  Fd f = openFile(dir.fd.fd, file, O_RDONLY);
  if (f.fd < 0) {
    if (errno == ENOENT) return {true, {}, {}};  // a missing file reads as empty
    return failure("cannot open", path);
  }
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = pread(f.fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("cannot read", path);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return {true, std::move(bytes), {}};
}

FileResult DbFiles::size(const std::string& file) const {
  auto path = pathOf(file);
  auto dir = openStore(root_, store_, false);
  if (dir.error) return *dir.error;
  if (dir.fd.fd < 0) return {true, "0", {}};
  Fd f = openFile(dir.fd.fd, file, O_RDONLY);
  if (f.fd < 0) {
    if (errno == ENOENT) return {true, "0", {}};
    return failure("cannot open", path);
  }
  struct stat info {};
  if (fstat(f.fd, &info) != 0) return failure("cannot stat", path);
  return {true, std::to_string(info.st_size), {}};
}

FileResult DbFiles::exists(const std::string& file) const {
  auto dir = openStore(root_, store_, false);
  if (dir.error) return *dir.error;
  if (dir.fd.fd < 0) return {true, "0", {}};
  struct stat info {};
  if (fstatat(dir.fd.fd, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {true, "0", {}};
    return failure("cannot stat", pathOf(file));
  }
  if (!isOwnPlainFile(info)) return failure("cannot open", pathOf(file), ENXIO);
  return {true, "1", {}};
}

FileResult DbFiles::apply(const std::string& file, const std::vector<BatchOp>& ops) {
  auto path = pathOf(file);
  auto dir = openStore(root_, store_, true);
  if (dir.error) return *dir.error;
  struct stat before {};
  bool existed = fstatat(dir.fd.fd, file.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0;
  Fd f = openFile(dir.fd.fd, file, O_RDWR | O_CREAT);
  if (f.fd < 0) return failure("cannot open", path);
  for (const auto& op : ops) {
    if (const auto* w = std::get_if<WriteOp>(&op)) {
      std::size_t done = 0;
      while (done < w->bytes.size()) {
        ssize_t n = pwrite(f.fd, w->bytes.data() + done, w->bytes.size() - done, static_cast<off_t>(w->offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure("cannot write", path);
        done += static_cast<std::size_t>(n);
      }
    } else if (ftruncate(f.fd, static_cast<off_t>(std::get<TruncateOp>(op).size)) != 0) {
      return failure("cannot truncate", path);
    }
  }
  if (fsync(f.fd) != 0) return failure("cannot sync", path);
  if (!existed) fsync(dir.fd.fd);
  return {true, {}, {}};
}

FileResult DbFiles::remove(const std::string& file) {
  auto path = pathOf(file);
  auto dir = openStore(root_, store_, false);
  if (dir.error) return *dir.error;
  if (dir.fd.fd < 0) return {true, {}, {}};
  // unlinkat removes a link itself, never what it points to.
  if (unlinkat(dir.fd.fd, file.c_str(), 0) != 0 && errno != ENOENT) return failure("cannot delete", path);
  fsync(dir.fd.fd);
  return {true, {}, {}};
}

}  // namespace morvel::dbfile
