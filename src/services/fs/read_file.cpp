#include "read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace morvel::files {
namespace {

std::string forbidden(const std::string& path) { return "forbidden path: " + path; }

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// What the descriptor really opened, links resolved by the kernel.
std::string openedPath(int fd) {
  char target[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

ReadResult readPickedFile(const ReadablePaths& readable, const std::string& path, std::size_t maxBytes) {
  // Non-blocking, so that a pipe put in a file's place cannot stall the read.
  Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) {
    int error = errno;
    auto normal = std::filesystem::path(path).lexically_normal().string();
    if (!readable.contains(normal)) return {false, {}, forbidden(path)};
    return {false, {}, "failed to read " + path + ": " + std::strerror(error)};
  }
  if (!readable.contains(openedPath(file.fd))) return {false, {}, forbidden(path)};

  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {false, {}, "not a regular file: " + path};
  if (static_cast<std::size_t>(info.st_size) > maxBytes)
    return {false, {}, "file is larger than the limit of " + std::to_string(maxBytes) + " bytes: " + path};
  fcntl(file.fd, F_SETFL, fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {false, {}, "failed to read " + path + ": " + std::strerror(errno)};
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes)
      return {false, {}, "file is larger than the limit of " + std::to_string(maxBytes) + " bytes: " + path};
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return {true, std::move(bytes), {}};
}

}  // namespace morvel::files
