#include "embed/generator.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <brotli/encode.h>

namespace morvel::embed {

std::vector<SourceFile> read_tree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(root)) throw std::runtime_error("not a folder: " + root.string());
  std::vector<SourceFile> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in && !in.eof()) throw std::runtime_error("cannot read " + item.path().string());
    // Appended rather than "/" + ...: GCC 12 warns falsely (-Wrestrict) on that operator+.
    std::string path = "/";
    path += fs::relative(item.path(), root).generic_string();
    files.push_back({std::move(path), content.str()});
  }
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

std::string brotli_compress(const std::string& bytes, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    throw std::runtime_error("compression failed");
  out.resize(size);
  return out;
}

PackedTable pack(const std::vector<SourceFile>& files, int quality) {
  PackedTable table;
  std::map<std::string_view, std::size_t> by_content;
  for (const auto& file : files) {
    auto [it, fresh] = by_content.try_emplace(file.bytes, table.bodies.size());
    if (fresh) table.bodies.push_back(brotli_compress(file.bytes, quality));
    table.entries.push_back({file.path, it->second});
  }
  std::sort(table.entries.begin(), table.entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return table;
}

namespace {

// A C++ string literal for arbitrary bytes; octal escapes never swallow what follows.
void append_literal(std::string& out, std::string_view bytes) {
  out += '"';
  std::size_t line = 0;
  for (unsigned char c : bytes) {
    if (line >= 120) {
      out += "\"\n\"";
      line = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      line += 1;
    } else {
      char esc[5];
      esc[0] = '\\';
      esc[1] = static_cast<char>('0' + (c >> 6));
      esc[2] = static_cast<char>('0' + ((c >> 3) & 7));
      esc[3] = static_cast<char>('0' + (c & 7));
      esc[4] = '\0';
      out += esc;
      line += 4;
    }
  }
  out += '"';
}

}  // namespace

std::string emit_source(const PackedTable& table) {
  std::string out =
      "// Generated from the page's build output; do not edit.\n"
      "#include \"embed/file_table.hpp\"\n\n"
      "namespace morvel::embed {\nnamespace {\n\n";
  for (std::size_t i = 0; i < table.bodies.size(); ++i) {
    out += "const char body_" + std::to_string(i) + "[] =\n";
    append_literal(out, table.bodies[i]);
    out += ";\n\n";
  }
  out += "}  // namespace\n\nFileTable embedded_file_table() {\n  return FileTable({\n";
  for (const auto& entry : table.entries) {
    const auto& body = table.bodies[entry.body];
    out += "      {";
    append_literal(out, entry.path);
    out += ", {reinterpret_cast<const unsigned char*>(body_" + std::to_string(entry.body) + "), " +
           std::to_string(body.size()) + "}},\n";
  }
  out += "  });\n}\n\n}  // namespace morvel::embed\n";
  return out;
}

}  // namespace morvel::embed
