#pragma once
// The new program is written to a temporary file in the installed program's
// own folder and renamed over it only once complete and verified, so the
// installed file is either the old one or the new one, never a mix.

#include <cstddef>
#include <filesystem>
#include <span>

#include "base/outcome.hpp"

namespace morvel::updater {

class StagedInstall {
 public:
  // Fails with a clear message, and touches nothing, when the folder of
  // `installed` cannot be written by this process.
  static Outcome<StagedInstall> begin(const std::filesystem::path& installed);

  StagedInstall(StagedInstall&& other) noexcept;
  StagedInstall& operator=(StagedInstall&&) = delete;
  StagedInstall(const StagedInstall&) = delete;
  ~StagedInstall();  // removes the temporary file unless committed

  Status write(std::span<const std::byte> bytes);
  // Flushes the temporary file to disk; it can then be read back and verified.
  Status finish();
  // Gives it the installed program's permissions and renames it over that file.
  Status commit();

  const std::filesystem::path& staged_path() const { return staged_; }

 private:
  StagedInstall(std::filesystem::path installed, std::filesystem::path staged, int fd);
  void discard();

  std::filesystem::path installed_;
  std::filesystem::path staged_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace morvel::updater
