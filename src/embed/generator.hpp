#pragma once
// Turns the page's build output into the program's file table: every file compressed
// as one Brotli stream, identical files stored once, emitted as C++ source.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace morvel::embed {

struct SourceFile {
  std::string path;   // "/assets/index-abc.js"
  std::string bytes;  // plain content
};

struct PackedTable {
  std::vector<std::string> bodies;  // compressed, one per distinct content
  struct Entry {
    std::string path;
    std::size_t body;  // index into bodies
  };
  std::vector<Entry> entries;  // sorted by path
};

// Every regular file under root, with its path relative to root ("/" separated).
std::vector<SourceFile> read_tree(const std::filesystem::path& root);

std::string brotli_compress(const std::string& bytes, int quality);

PackedTable pack(const std::vector<SourceFile>& files, int quality = 11);

// C++ source that defines embedded_file_table() over the packed bodies.
std::string emit_source(const PackedTable& table);

}  // namespace morvel::embed
