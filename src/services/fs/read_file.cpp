#include "services/fs/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace morvel::files {
namespace {

std::string forbidden(const std::string& path) { return "forbidden path: " + quoted_input(path); }

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// What the descriptor really opened, links resolved by the kernel.
std::string opened_path(int fd) {
  char target[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

Outcome<std::string> read_picked_file(const ReadablePaths& readable, const std::string& path, std::size_t max_bytes) {
  const std::string quoted = quoted_input(path);
  // Checked before anything is opened: opening an unpicked pipe or device could
  // block or have effects of its own.
  auto canonical = canonical_path(path);
  if (!canonical) {
    int error = errno;
    auto normal = std::filesystem::path(path).lexically_normal().string();
    if (!readable.contains(normal)) return Failure{forbidden(path)};
    return Failure{"failed to read " + quoted + ": " + std::strerror(error)};
  }
  if (!readable.contains(*canonical)) return Failure{forbidden(path)};
  struct stat info {};
  if (stat(canonical->c_str(), &info) != 0) return Failure{"failed to read " + quoted + ": " + std::strerror(errno)};
  if (!S_ISREG(info.st_mode)) return Failure{"not a regular file: " + quoted};

  // Non-blocking, so that a pipe put in the file's place since cannot stall the read;
  // and the opened file is checked again, so a link swapped in cannot lead elsewhere.
  Fd file{open(canonical->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)};
  if (file.fd < 0) return Failure{"failed to read " + quoted + ": " + std::strerror(errno)};
  if (!readable.contains(opened_path(file.fd))) return Failure{forbidden(path)};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return Failure{"not a regular file: " + quoted};
  if (static_cast<std::size_t>(info.st_size) > max_bytes)
    return Failure{"file is larger than the limit of " + std::to_string(max_bytes) + " bytes: " + quoted};
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{"failed to read " + quoted + ": " + std::strerror(errno)};
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > max_bytes)
      return Failure{"file is larger than the limit of " + std::to_string(max_bytes) + " bytes: " + quoted};
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace morvel::files
