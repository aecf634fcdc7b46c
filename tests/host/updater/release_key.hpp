#pragma once
// A throwaway release key pair made with the minisign tool for each test run,
// and the files the tests sign with it.

#include <filesystem>
#include <string>

namespace morvel::updater::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Everything readable from `fd` until its end; closes it.
std::string read_to_end(int fd);

enum class SignatureStyle { Prehashed, Legacy };

class ReleaseKey {
 public:
  ReleaseKey();
  // The configured form: the public key file as one Base64 text.
  std::string pubkey_base64() const;
  // The signature file's text for `file`.
  std::string sign(const std::filesystem::path& file, const std::string& trusted_comment,
                   SignatureStyle style = SignatureStyle::Prehashed) const;

 private:
  TempDir dir_;
};

}  // namespace morvel::updater::testing
