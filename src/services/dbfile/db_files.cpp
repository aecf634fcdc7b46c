/*
 * Serves reads, batched writes, deletes and SQLite-style locks on the files of one folder for
 * several requesters. The public request methods take the mutex and look the requester up by its
 * token; reading, writing and locking then get a descriptor from open_file, which finds the folder
 * through store_dir and keeps what it opened for later calls. The private helpers take no lock
 * themselves and rely on the caller holding it. Failures travel back as values with a text for the
 * page. connect comes first, and after close_all it hands out no more tokens.
 */
#include "services/dbfile/db_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "services/dbfile/unread_answers.hpp"

namespace morvel::dbfile {
namespace {

// 13 bytes: the kind, the position and the length, which even a truncate record carries.
constexpr std::size_t kRecordHead = 1 + 8 + 4;
// 1 MiB, the step to which apply rounds up the size of a log.
constexpr std::uint64_t kLogChunk = std::uint64_t{1} << 20;

// Goes from the highest byte down, shifting by 8 each time: the bytes 34 12 with width 2 give
// 0x12, then 0x1234. The cast keeps a byte of 0x80 or more from sign-extending over the upper
// bits. The caller makes sure that at + width lies within bytes.
std::uint64_t read_le(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Closes its descriptor at the end of the scope, so an early return after a failure gives it back.
// release hands it to a longer-lived owner and leaves -1, which the destructor skips.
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
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

// error defaults to errno as it stands at the call, so this goes directly after the system call
// that failed; a caller with a code of its own passes it.
Failure failure(const std::string& what, const std::string& path, int error = errno) {
  // O_NOFOLLOW turns a link into ELOOP, or ENOTDIR where a folder was asked for; ENXIO is what
  // open_file and exists pass for a file that is_own_plain_file rejects.
  if (error == ELOOP || error == ENOTDIR || error == ENXIO)
    return Failure{what + " " + path + ": not a plain file or folder of the store"};
  return Failure{what + " " + path + ": " + std::strerror(error)};
}

Failure not_connected() { return Failure{"no open database connection: connect first"}; }

// A plain file with one name, in the store's folder only. Never a link, a pipe
// or a device (a pipe opened for reading would block); never a file that is
// also hard-linked from elsewhere, which could be any file of the user's.
bool is_own_plain_file(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_nlink == 1; }

// SQLite's lock bytes: every SQLite program on this file takes the same ones.
constexpr off_t kPendingByte = 0x40000000;
// The three ranges lie side by side, 1 + 1 + 510 = 512 bytes, which lets unlock free several with
// one call.
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// 0, or the errno; EAGAIN/EACCES mean another holder.
int set_lock(int fd, short type, off_t start, off_t length) {
  // The kernel wants l_pid to be 0 for these locks, which the empty braces see to.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  // F_OFD_SETLK returns at once on a conflict instead of waiting, so the mutex is not held while
  // another program keeps its lock.
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

bool is_busy(int error) { return error == EAGAIN || error == EACCES; }

}  // namespace

// Checks the whole body before any operation reaches a file, so a malformed last record keeps the
// earlier ones from being applied too. An empty body is a valid, empty batch. A write of 3 bytes
// takes 13 + 3 = 16, so the next record starts at 16.
std::optional<std::vector<BatchOp>> parse_batch(std::string_view body) {
  std::vector<BatchOp> ops;
  std::size_t at = 0;
  while (at < body.size()) {
    // at never passes body.size(), so this subtraction cannot wrap.
    if (body.size() - at < kRecordHead) return std::nullopt;
    auto kind = static_cast<unsigned char>(body[at]);
    std::uint64_t position = read_le(body, at + 1, 8);
    auto length = static_cast<std::size_t>(read_le(body, at + 9, 4));
    at += kRecordHead;
    // A file may end anywhere below the cap, never at it.
    if (position >= kMaxFileBytes || length >= kMaxFileBytes - position) return std::nullopt;
    if (kind == 1) {
      // Without this check substr would quietly shorten a record that is cut off.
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

// The allowed set has no slash, so a name cannot lead out of its folder; "." and ".." consist of
// allowed characters and are refused by themselves.
bool is_safe_name(std::string_view name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  // isalnum is defined only for values an unsigned char can hold, so a byte of 0x80 or more must
  // not reach it as a negative char.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

// The methods here use this path only in failure texts; they reach files relative to the folder's
// descriptor.
std::string DbFiles::path_of(const std::string& file) const { return root_ + "/" + store_ + "/" + file; }

// Takes no mutex, so no other call may be under way by then.
DbFiles::~DbFiles() {
  for (auto& [token, requester] : requesters_)
    for (auto& [name, open] : requester.files) close(open.fd);
  if (dir_ >= 0) close(dir_);
}

// Counts the window's own requesters, so one window at its limit does not hold up another. Nothing
// comes back either after close_all or when no random token could be had.
std::optional<std::string> DbFiles::connect(const std::string& window) {
  std::lock_guard guard(mutex_);
  if (closed_) return std::nullopt;
  std::size_t open = 0;
  for (const auto& [token, requester] : requesters_) open += requester.window == window;
  if (open >= kMaxConnections) return std::nullopt;
  auto token = random_hex16();
  if (!token) return std::nullopt;
  requesters_.emplace(*token, Requester{window, {}});
  return token;
}

void DbFiles::disconnect(const std::string& token) {
  std::lock_guard guard(mutex_);
  auto it = requesters_.find(token);
  if (it == requesters_.end()) return;
  // Closing its only descriptor ends the requester's locks on the file.
  for (auto& [name, open] : it->second.files) close(open.fd);
  requesters_.erase(it);
}

// closed_ changes under the same mutex that connect takes, so no requester can slip in after the
// clearing. The folder's descriptor stays open until the destructor.
void DbFiles::close_all() {
  std::lock_guard guard(mutex_);
  closed_ = true;
  for (auto& [token, requester] : requesters_)
    for (auto& [name, open] : requester.files) close(open.fd);
  requesters_.clear();
}

bool DbFiles::connected(const std::string& token, const std::string& window) {
  std::lock_guard guard(mutex_);
  auto it = requesters_.find(token);
  return it != requesters_.end() && it->second.window == window;
}

// The caller keeps the mutex for as long as it uses the pointer, since disconnect and close_all
// erase the entry.
DbFiles::Requester* DbFiles::requester(const std::string& token) {
  auto it = requesters_.find(token);
  return it == requesters_.end() ? nullptr : &it->second;
}

// Opens the folder once, and all requesters then share dir_. A missing folder is not remembered,
// so later calls look again.
Outcome<int> DbFiles::store_dir(bool create) {
  if (dir_ >= 0) return dir_;
  // The root is the user's own data folder, wherever it lives; below it nothing is followed.
  if (create && mkdir(root_.c_str(), 0700) != 0 && errno != EEXIST) return failure("cannot create", root_);
  Fd root_fd(open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.fd < 0) {
    if (errno != ENOENT || create) return failure("cannot open", root_);
    return -1;
  }
  const std::string path = root_ + "/" + store_;
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  Fd dir(openat(root_fd.fd, store_.c_str(), flags));
  if (dir.fd < 0 && errno == ENOENT && create) {
    // EEXIST means that another program made the folder since the openat above; the next openat
    // then takes it, under the same flags.
    if (mkdirat(root_fd.fd, store_.c_str(), 0700) != 0 && errno != EEXIST) return failure("cannot create", path);
    // A new directory entry lasts only once its folder is synced too.
    fsync(root_fd.fd);
    dir.fd = openat(root_fd.fd, store_.c_str(), flags);
  }
  if (dir.fd < 0) {
    if (errno != ENOENT || create) return failure("cannot open", path);
    return -1;
  }
  dir_ = dir.release();
  return dir_;
}

// A later call finds the kept entry, which matters for locks: both the kernel's locks and the
// recorded level belong to that one descriptor. The pointer stays good while other files are
// added, as a map does not move its entries, but not past remove or disconnect.
Outcome<DbFiles::OpenFile*> DbFiles::open_file(const std::string& token, const std::string& file, bool create) {
  Requester* owner = requester(token);
  if (!owner) return not_connected();
  if (auto it = owner->files.find(file); it != owner->files.end()) return &it->second;
  auto dir = store_dir(create);
  if (!dir) return dir.failure();
  if (dir.value() < 0) return nullptr;
  // O_NONBLOCK keeps the open itself from waiting on something that is no plain file, which the
  // fstat below then refuses.
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  Fd f(openat(dir.value(), file.c_str(), flags, 0600));
  bool created = false;
  if (f.fd < 0 && errno == ENOENT && create) {
    // O_EXCL fails if the name has appeared meanwhile, even as a link, so created is true only for
    // a file made here.
    f.fd = openat(dir.value(), file.c_str(), flags | O_CREAT | O_EXCL, 0600);
    created = f.fd >= 0;
  }
  if (f.fd < 0) {
    if (errno != ENOENT || create) return failure("cannot open", path_of(file));
    return nullptr;
  }
  struct stat info {};
  // Looks at the open descriptor, not the name, so the file checked is the file used.
  if (fstat(f.fd, &info) != 0 || !is_own_plain_file(info)) return failure("cannot open", path_of(file), ENXIO);
  // A new directory entry lasts only once its folder is synced too.
  if (created) fsync(dir.value());
  return &owner->files.emplace(file, OpenFile{f.release()}).first->second;
}

// pread may give fewer bytes than asked, hence the loop; 0 marks the file's end. Asking for 4096
// bytes at 8000 in a file of 10000 gives 2000. The whole length is allocated up front, so the
// caller has to bound it.
Outcome<std::string> DbFiles::read(const std::string& token, const std::string& file, std::uint64_t offset,
                                   std::uint32_t length) {
  std::lock_guard guard(mutex_);
  auto opened = open_file(token, file, false);
  if (!opened) return opened.failure();
  OpenFile* f = opened.value();
  if (!f) return std::string();  // a missing file reads as empty
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = pread(f->fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure("cannot read", path_of(file));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// For a log this includes the zeros that apply wrote ahead.
Outcome<std::uint64_t> DbFiles::size(const std::string& token, const std::string& file) {
  std::lock_guard guard(mutex_);
  auto opened = open_file(token, file, false);
  if (!opened) return opened.failure();
  if (!opened.value()) return std::uint64_t{0};
  struct stat info {};
  if (fstat(opened.value()->fd, &info) != 0) return failure("cannot stat", path_of(file));
  return static_cast<std::uint64_t>(info.st_size);
}

// Looks at the name without opening it, so no descriptor is kept. A link or hard-linked file under
// that name is a failure, not false.
Outcome<bool> DbFiles::exists(const std::string& token, const std::string& file) {
  std::lock_guard guard(mutex_);
  if (!requester(token)) return not_connected();
  auto dir = store_dir(false);
  if (!dir) return dir.failure();
  if (dir.value() < 0) return false;
  struct stat info {};
  if (fstatat(dir.value(), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return failure("cannot stat", path_of(file));
  }
  if (!is_own_plain_file(info)) return failure("cannot open", path_of(file), ENXIO);
  return true;
}

// Nothing is rolled back: a failure midway leaves the earlier operations in the file, without this
// call's sync. An empty batch still creates the file.
Status DbFiles::apply(const std::string& token, const std::string& file, const std::vector<BatchOp>& ops) {
  std::lock_guard guard(mutex_);
  auto opened = open_file(token, file, true);
  if (!opened) return opened.failure();
  // With create set, open_file gives a file or a failure, never nullptr.
  OpenFile* f = opened.value();
  const auto path = path_of(file);
  for (const auto& op : ops) {
    if (const auto* w = std::get_if<WriteOp>(&op)) {
      std::size_t written = 0;
      while (written < w->bytes.size()) {
        ssize_t n = pwrite(f->fd, w->bytes.data() + written, w->bytes.size() - written,
                           static_cast<off_t>(w->offset + written));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, since retrying without progress could go on forever.
        if (n <= 0) return failure("cannot write", path);
        written += static_cast<std::size_t>(n);
      }
    } else if (ftruncate(f->fd, static_cast<off_t>(std::get<TruncateOp>(op).size)) != 0) {
      return failure("cannot truncate", path);
    }
  }
  if (file.ends_with("-wal")) {
    // A write that makes the file longer makes its sync commit the new size
    // too, about twice the cost of one that overwrites. The log grows by a
    // commit at a time, so it grows here a chunk of zeros ahead, which SQLite
    // reads as the log's end; the next commits then overwrite.
    struct stat info {};
    if (fstat(f->fd, &info) != 0) return failure("cannot stat", path);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Rounds up to a whole chunk: 1500000 bytes become 2097152, while a size on a boundary, 0
    // included, stays. The cap keeps the result below kMaxFileBytes.
    const auto end = std::min((size + kLogChunk - 1) / kLogChunk * kLogChunk, kMaxFileBytes - 1);
    static const std::string zeros(64 * 1024, '\0');
    for (std::uint64_t at = size; at < end;) {
      ssize_t n = pwrite(f->fd, zeros.data(), std::min<std::uint64_t>(zeros.size(), end - at), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return failure("cannot write", path);
      at += static_cast<std::uint64_t>(n);
    }
  }
  // The data and the size it needs; a change of times alone need not wait for the disk.
  if (fdatasync(f->fd) != 0) return failure("cannot sync", path);
  return Done{};
}

// A missing folder or name counts as removed, so a repeated delete succeeds. Other requesters with
// the file open keep reaching the unlinked file through their descriptors.
Status DbFiles::remove(const std::string& token, const std::string& file) {
  std::lock_guard guard(mutex_);
  Requester* owner = requester(token);
  if (!owner) return not_connected();
  auto dir = store_dir(false);
  if (!dir) return dir.failure();
  if (dir.value() < 0) return Done{};
  if (auto it = owner->files.find(file); it != owner->files.end()) {
    // The entry goes with the descriptor, or the next open_file would hand out a closed one.
    close(it->second.fd);
    owner->files.erase(it);
  }
  // unlinkat removes a link itself, never what it points to.
  if (unlinkat(dir.value(), file.c_str(), 0) != 0 && errno != ENOENT) return failure("cannot delete", path_of(file));
  fsync(dir.value());
  return Done{};
}

// The steps of SQLite's own POSIX locking, so that either side sees the other.
Outcome<DbFiles::Lock> DbFiles::lock(const std::string& token, const std::string& file, LockLevel level) {
  std::lock_guard guard(mutex_);
  // A lock never makes a file: SQLite creates its files when it opens them.
  auto opened = open_file(token, file, false);
  if (!opened) return opened.failure();
  OpenFile* f = opened.value();
  const auto path = path_of(file);
  if (!f) return failure("cannot lock", path, ENOENT);
  // This method only raises: a level already held, or a lower one, needs no system call.
  if (f->level >= level) return Lock::Taken;
  auto outcome = [&](int result) -> std::optional<Outcome<Lock>> {
    if (result == 0) return std::nullopt;
    if (is_busy(result)) return Lock::Busy;
    return failure("cannot lock", path, result);
  };
  if (level == LockLevel::Shared) {
    // The pending byte keeps a new reader out while a writer waits for exclusive.
    if (auto r = outcome(set_lock(f->fd, F_RDLCK, kPendingByte, 1))) return *r;
    // The result is kept for later because the pending byte must be freed whether or not the
    // shared range was had.
    int shared = set_lock(f->fd, F_RDLCK, kSharedFirst, kSharedSize);
    set_lock(f->fd, F_UNLCK, kPendingByte, 1);
    if (auto r = outcome(shared)) return *r;
    f->level = LockLevel::Shared;
    return Lock::Taken;
  }
  if (f->level == LockLevel::None) return Failure{"cannot lock " + path + ": no shared lock held"};
  if (level == LockLevel::Reserved) {
    // Readers lock another range, so they carry on while one requester holds this byte.
    if (auto r = outcome(set_lock(f->fd, F_WRLCK, kReservedByte, 1))) return *r;
    f->level = LockLevel::Reserved;
    return Lock::Taken;
  }
  // Pending is recorded as a step of its own. If the shared range then proves busy, the requester
  // stays here, keeping new readers out, and a repeated call goes on to Exclusive.
  if (f->level < LockLevel::Pending) {
    if (auto r = outcome(set_lock(f->fd, F_WRLCK, kPendingByte, 1))) return *r;
    f->level = LockLevel::Pending;
  }
  if (level == LockLevel::Exclusive) {
    // Conflicts with each reader's lock on the range, so it succeeds only once the other readers
    // have left.
    if (auto r = outcome(set_lock(f->fd, F_WRLCK, kSharedFirst, kSharedSize))) return *r;
    f->level = LockLevel::Exclusive;
  }
  return Lock::Taken;
}

// Only lowers: a file that is not open, or is already at level or below, is done at once.
Status DbFiles::unlock(const std::string& token, const std::string& file, LockLevel level) {
  std::lock_guard guard(mutex_);
  Requester* owner = requester(token);
  if (!owner) return not_connected();
  auto it = owner->files.find(file);
  if (it == owner->files.end() || it->second.level <= level) return Done{};
  OpenFile& f = it->second;
  const auto path = path_of(file);
  if (level == LockLevel::Shared) {
    if (f.level == LockLevel::Exclusive) {
      // Turns the write lock into a read lock in one call, leaving no moment in which another
      // writer could get in.
      if (int r = set_lock(f.fd, F_RDLCK, kSharedFirst, kSharedSize)) return failure("cannot unlock", path, r);
    }
    // Two bytes cover pending and reserved; going to None, 2 + 510 take in the shared range as
    // well.
    if (int r = set_lock(f.fd, F_UNLCK, kPendingByte, 2)) return failure("cannot unlock", path, r);
  } else if (int r = set_lock(f.fd, F_UNLCK, kPendingByte, 2 + kSharedSize)) {
    return failure("cannot unlock", path, r);
  }
  f.level = level;
  return Done{};
}

Outcome<bool> DbFiles::reserved(const std::string& token, const std::string& file) {
  std::lock_guard guard(mutex_);
  auto opened = open_file(token, file, false);
  if (!opened) return opened.failure();
  OpenFile* f = opened.value();
  if (!f) return false;
  // The probe below does not report locks held through the same open file, so the requester's own
  // level has to be asked first.
  if (f->level >= LockLevel::Reserved) return true;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kReservedByte;
  probe.l_len = 1;
  if (fcntl(f->fd, F_OFD_GETLK, &probe) != 0) return failure("cannot test the lock of", path_of(file));
  // The probe takes nothing: the kernel sets F_UNLCK if the lock could be had, and otherwise
  // describes one in its way.
  return probe.l_type != F_UNLCK;
}

}  // namespace morvel::dbfile
