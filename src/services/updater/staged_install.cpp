/*
 * Replaces the installed program through a temporary file, so that its path does not name a
 * half-written one. begin creates the file, write appends the download, finish flushes it, and
 * commit copies the permissions and renames it over the old program. The object owns the
 * descriptor and the temporary file, and discard removes that file unless the rename has happened.
 */
#include "services/updater/staged_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace morvel::updater {
namespace {

std::string system_error(int code) { return std::strerror(code); }

Failure cannot_install(const std::string& why) { return Failure{"the update cannot be installed: " + why}; }

}  // namespace

StagedInstall::StagedInstall(std::filesystem::path installed, std::filesystem::path staged, int fd)
    : installed_(std::move(installed)), staged_(std::move(staged)), fd_(fd) {}

StagedInstall::StagedInstall(StagedInstall&& other) noexcept
    : installed_(std::move(other.installed_)),
      staged_(std::move(other.staged_)),
      fd_(other.fd_),
      committed_(other.committed_) {
  // The source gives up both resources; otherwise its destructor would close the descriptor and
  // delete the file now owned here.
  other.fd_ = -1;
  other.staged_.clear();
}

StagedInstall::~StagedInstall() { discard(); }

void StagedInstall::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // After a commit the staged name is gone. Resetting both members makes a second call harmless,
  // as when the destructor follows commit.
  if (!committed_ && !staged_.empty()) ::unlink(staged_.c_str());
  staged_.clear();
}

Outcome<StagedInstall> StagedInstall::begin(const std::filesystem::path& installed) {
  struct stat st {};
  if (::stat(installed.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return cannot_install("the installed program " + installed.string() + " was not found");
  // The temporary file shares the program's folder because rename cannot cross filesystems. For
  // /opt/app the pattern is /opt/.app.update-XXXXXX.
  auto folder = installed.parent_path();
  // Appended rather than "." + ...: GCC 12 warns falsely (-Wrestrict) on that operator+.
  std::string leaf = ".";
  leaf += installed.filename().string();
  leaf += ".update-XXXXXX";
  std::string pattern = (folder / leaf).string();
  // mkostemp writes the chosen name into its argument, so it needs a writable, terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    int code = errno;
    if (code == EACCES || code == EPERM || code == EROFS)
      return cannot_install("the folder " + folder.string() + " is not writable (" + system_error(code) +
                            "); the installed program was left unchanged");
    return cannot_install("cannot create a file in " + folder.string() + ": " + system_error(code));
  }
  return StagedInstall(installed, std::filesystem::path(name.data()), fd);
}

Status StagedInstall::write(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    auto n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot_install("writing the download failed: " + system_error(errno));
    // A write may accept fewer bytes than asked, so the loop continues with the remainder.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return Done{};
}

Status StagedInstall::finish() {
  if (::fsync(fd_) != 0) return cannot_install("writing the download failed: " + system_error(errno));
  return Done{};
}

Status StagedInstall::commit() {
  struct stat st {};
  if (::stat(installed_.c_str(), &st) != 0)
    return cannot_install("the installed program " + installed_.string() + " was not found");
  // mkostemp creates the file with mode 0600, so without this the new program could not be
  // executed. The mask drops the setuid, setgid and sticky bits.
  if (::fchmod(fd_, st.st_mode & 0777) != 0)
    return cannot_install("cannot set the new program's permissions: " + system_error(errno));
  // The content must reach the disk before the rename, or a crash could leave the installed path
  // naming an incomplete file.
  if (::fsync(fd_) != 0) return cannot_install("writing the download failed: " + system_error(errno));
  if (::rename(staged_.c_str(), installed_.c_str()) != 0)
    return cannot_install("cannot replace " + installed_.string() + ": " + system_error(errno));
  committed_ = true;
  // Make the rename itself durable.
  int dir = ::open(installed_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new program is already in place, so a failure to sync the folder is not reported.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  discard();
  return Done{};
}

}  // namespace morvel::updater
