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

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// Everything readable from `fd` until its end; closes it.
std::string readToEnd(int fd);

enum class SignatureStyle { Prehashed, Legacy };

class ReleaseKey {
 public:
  ReleaseKey();
  // The configured form: the public key file as one Base64 text.
  std::string pubkeyBase64() const;
  // The signature file's text for `file`.
  std::string sign(const std::filesystem::path& file, const std::string& trustedComment,
                   SignatureStyle style = SignatureStyle::Prehashed) const;

 private:
  TempDir dir_;
};

}  // namespace morvel::updater::testing
