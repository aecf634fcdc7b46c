#pragma once
// The page's files compiled into the program: each body one Brotli stream, looked up
// by exact path and decompressed in full on every lookup.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::embed {

struct StoredBody {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

struct FileEntry {
  std::string_view path;  // begins with "/"
  StoredBody body;
};

class FileTable {
 public:
  FileTable() = default;
  // Entries need not be sorted; several entries may point at one body.
  explicit FileTable(std::vector<FileEntry> entries);

  // The plain bytes, or nullopt when the path is absent or its body does not decompress.
  std::optional<std::string> get(std::string_view path) const;
  bool contains(std::string_view path) const;
  std::span<const FileEntry> entries() const { return entries_; }

 private:
  const FileEntry* find(std::string_view path) const;
  std::vector<FileEntry> entries_;  // sorted by path
};

// Whole-stream Brotli decompression; nullopt for a stream that is damaged or truncated.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

// The table the build generated from the page's build output.
FileTable embedded_file_table();

}  // namespace morvel::embed
