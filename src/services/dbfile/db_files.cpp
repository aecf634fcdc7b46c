#include "db_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

FileResult failure(const std::string& what, const std::string& path) {
  return {false, {}, what + " " + path + ": " + std::strerror(errno)};
}

// A new directory entry lasts only once its folder is synced too.
void syncDirectory(const std::string& dir) {
  Fd d{open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) fsync(d.fd);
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

std::string DbFiles::pathOf(const std::string& store, const std::string& file) const {
  return root_ + "/" + store + "/" + file;
}

FileResult DbFiles::read(const std::string& store, const std::string& file, std::uint64_t offset,
                         std::uint32_t length) const {
  auto path = pathOf(store, file);
  Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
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

FileResult DbFiles::size(const std::string& store, const std::string& file) const {
  auto path = pathOf(store, file);
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {true, "0", {}};
    return failure("cannot stat", path);
  }
  return {true, std::to_string(info.st_size), {}};
}

FileResult DbFiles::exists(const std::string& store, const std::string& file) const {
  struct stat info {};
  return {true, lstat(pathOf(store, file).c_str(), &info) == 0 ? "1" : "0", {}};
}

FileResult DbFiles::apply(const std::string& store, const std::string& file, const std::vector<BatchOp>& ops) {
  std::string dir = root_ + "/" + store;
  if (mkdir(root_.c_str(), 0700) != 0 && errno != EEXIST) return failure("cannot create", root_);
  bool newDir = mkdir(dir.c_str(), 0700) == 0;
  if (!newDir && errno != EEXIST) return failure("cannot create", dir);
  if (newDir) syncDirectory(root_);
  auto path = pathOf(store, file);
  bool existed = access(path.c_str(), F_OK) == 0;
  Fd f{open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)};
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
  if (!existed) syncDirectory(dir);
  return {true, {}, {}};
}

FileResult DbFiles::remove(const std::string& store, const std::string& file) {
  auto path = pathOf(store, file);
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return failure("cannot delete", path);
  syncDirectory(root_ + "/" + store);
  return {true, {}, {}};
}

}  // namespace morvel::dbfile
