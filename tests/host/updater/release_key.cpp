/*
 * Makes minisign key pairs and signatures by running the minisign command-line tool, and holds the
 * small file helpers the tests share. A ReleaseKey owns a temporary folder; its constructor has
 * the tool write both key files there, and later calls read the public one or sign with the secret
 * one. The folder is removed together with the object.
 */
#include "release_key.hpp"

#include <sodium.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvel::updater::testing {
namespace {

// Arguments are passed as separate words; quoting keeps temporary paths intact.
std::string quoted(const std::string& word) {
  std::string out = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void run(const std::string& command) {
  // The tool's output is discarded, so the exception carries the command itself as the only clue.
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string, and the final
  // name is known only after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "morvel-updater-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

ReleaseKey::ReleaseKey() {
  // -W makes a key without a password, so the tool does not stop to ask for one.
  run("minisign -G -W -f -p " + quoted((dir_.path() / "key.pub").string()) + " -s " +
      quoted((dir_.path() / "key.sec").string()));
}

std::string ReleaseKey::pubkey_base64() const {
  auto file = read_file(dir_.path() / "key.pub");
  // The length macro counts the terminating zero that libsodium writes: three bytes need a buffer
  // of five, and four characters remain.
  std::string out(sodium_base64_ENCODED_LEN(file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating zero
  return out;
}

std::string ReleaseKey::sign(const std::filesystem::path& file, const std::string& trusted_comment,
                             SignatureStyle style) const {
  auto signature = dir_.path() / "last.minisig";
  // Each signature overwrites last.minisig, so its text is read back before returning. Legacy adds
  // -l, which signs the file's bytes rather than their hash.
  run("minisign -S " + std::string(style == SignatureStyle::Legacy ? "-l " : "") + "-s " +
      quoted((dir_.path() / "key.sec").string()) + " -x " + quoted(signature.string()) + " -t " +
      quoted(trusted_comment) + " -m " + quoted(file.string()));
  return read_file(signature);
}

}  // namespace morvel::updater::testing
